#!/usr/bin/env bash
# The Debian package as a user meets it: its fields name Debian's packages,
# apt-get installs it, the installed programs run, and apt-get removes it
# again. Where that cannot be done here (not root, no apt-get, or a tavlo
# package installed already, which must not be touched) the package is
# unpacked with dpkg -x into a temporary tree and run from there, and the
# test says why.
#   package_test.sh tavlo_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
. "$(dirname "$0")/programs.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tavlo-package.XXXXXX")
installed=0
bin=""
cleanUp() {
  [[ -n $bin ]] && { KEBRI_SEGMENT=$segment "$bin/kebri" --stop >/dev/null 2>&1 || true; }
  rm -f "/dev/shm$segment.lock"
  ((installed)) && { apt-get remove -y -qq tavlo >/dev/null 2>&1 || true; }
  rm -rf "$work"
}
trap cleanUp EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[[ $(basename "$deb") =~ ^tavlo_[0-9][0-9.]*_[a-z0-9]+\.deb$ ]] || fail "$deb is not named tavlo_VERSION_ARCH.deb"
depends=$(dpkg-deb -f "$deb" Depends)
for name in libsdl2 librtmidi libfluidsynth libvterm libpng unifont; do
  [[ $depends =~ (^|[ ,|])$name ]] || fail "Depends does not name $name: $depends"
done
[[ $(dpkg-deb -f "$deb" Recommends) == *fluid-soundfont-gs* ]] || fail "Recommends no GS SoundFont"

why=""
if [[ $(id -u) -ne 0 ]]; then
  why="not root"
elif ! command -v apt-get >/dev/null; then
  why="no apt-get"
elif dpkg-query -W -f='${Status}' tavlo 2>/dev/null | grep -q "install ok installed"; then
  why="a tavlo package is installed already"
fi
if [[ -z $why ]]; then
  installed=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"
  bin=/usr/bin
  [[ $(man -w tavlo) == /usr/share/man/man1/tavlo.1* ]] || fail "man finds no tavlo page"
  check_programs "$bin" "$work" "Piano 1"
  "$bin/kebri" --stop >/dev/null 2>&1 || true
  bin=""
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tavlo \
    >"$work/apt.log" 2>&1 || fail "apt-get remove: $(cat "$work/apt.log")"
  installed=0
  [[ ! -e /usr/bin/tavlo && ! -e /usr/share/tavlo/tavlo.ini ]] || fail "apt-get remove left files behind"
  echo "passed: $(basename "$deb") installed with apt-get, ran, and was removed"
else
  dpkg -x "$deb" "$work/root"
  bin=$work/root/usr/bin
  check_programs "$bin" "$work" "Piano 1"
  echo "passed: $(basename "$deb") unpacked with dpkg -x and ran from there ($why, so not installed)"
fi
