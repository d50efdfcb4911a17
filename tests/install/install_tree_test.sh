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
work=$(mktemp -d "${TMPDIR:-/tmp}/tavlo-install.XXXXXX")
segment="/tavlo-install-test-$$"
cleanUp() {
  if [[ -x $work/moved/bin/kebri ]]; then
    KEBRI_SEGMENT=$segment "$work/moved/bin/kebri" --stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanUp EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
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
mkdir "$work/home" "$work/run"
run() {
  (cd "$work/run" && env -i PATH="$work/moved/bin:/usr/bin:/bin" HOME="$work/home" \
    KEBRI_SEGMENT="$segment" JACK_NO_START_SERVER=1 LSAN_OPTIONS=print_suppressions=0 "$@")
}

run tavlo --help >"$work/help.txt" || fail "tavlo --help ended with status $?"
grep -q '^Usage: tavlo' "$work/help.txt" || fail "tavlo --help: $(cat "$work/help.txt")"
run tavlo --headless --keys "F4" --dump-text "$work/screen.txt" 2>"$work/tavlo.log" ||
  fail "the headless run ended with status $?: $(cat "$work/tavlo.log")"
grep -q '^  1 Installed!' "$work/screen.txt" ||
  fail "the installed tavlo.ini was not read: $(head -n 9 "$work/screen.txt")"

run kebri --help >"$work/kebri-help.txt" || fail "kebri --help ended with status $?"
grep -q '^Usage: kebri' "$work/kebri-help.txt" || fail "kebri --help: $(cat "$work/kebri-help.txt")"
# A song of one note, played to no output.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\220\74\144\140\200\74\0\0\377\57\0' >"$work/run/note.mid"
run kebri note.mid --out=none 2>"$work/kebri.log" || fail "kebri note.mid: $(cat "$work/kebri.log")"
run kebri --status >"$work/status.txt" || fail "kebri --status ended with status $?"
grep -q "^song: .*/note.mid$" "$work/status.txt" || fail "kebri --status: $(cat "$work/status.txt")"
run kebri --stop || fail "kebri --stop ended with status $?"
echo "passed: the installed tree has its files and its programs run from it"
