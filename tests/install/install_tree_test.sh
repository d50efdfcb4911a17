#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, as a user or packager does it:
# the files land where a Debian system looks for them, and the installed
# programs work from there, moved elsewhere, with an empty environment and
# a current directory of their own.
#
#   install_tree_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
. "$(dirname "$0")/programs.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tavlo-install.XXXXXX")
cleanUp() {
  if [[ -x $work/moved/bin/kebri ]]; then
    KEBRI_SEGMENT=$segment "$work/moved/bin/kebri" --stop >/dev/null 2>&1 || true
  fi
  rm -f "/dev/shm$segment.lock"
  rm -rf "$work"
}
trap cleanUp EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
for file in bin/tavlo bin/kebri share/tavlo/tavlo.ini share/man/man1/tavlo.1 share/man/man1/kebri.1 \
  share/applications/tavlo.desktop share/icons/hicolor/scalable/apps/tavlo.svg; do
  [[ -f $work/prefix/$file ]] || fail "$file was not installed"
done
[[ -x $work/prefix/bin/tavlo && -x $work/prefix/bin/kebri ]] || fail "the programs are not executable"

# The tree works wherever it is: the programs find their data beside them,
# not at the prefix they were configured for. A mark in the installed
# tavlo.ini shows that it is the file read.
mv "$work/prefix" "$work/moved"
sed -i 's/^000 001 Piano 1$/000 001 Installed!/' "$work/moved/share/tavlo/tavlo.ini"
grep -q '^000 001 Installed!$' "$work/moved/share/tavlo/tavlo.ini" || fail "the mark was not set"
check_programs "$work/moved/bin" "$work" "Installed!"
echo "passed: the installed tree has its files and its programs run from it"
