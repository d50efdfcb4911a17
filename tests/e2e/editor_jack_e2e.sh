#!/bin/sh
# The editor's edit reaching a JACK port through kebri: a private JACK server
# with the dummy driver, a jack_midi_dump client, kebri playing the dense
# song to it, and tavlo headless on the real clock pressing ROLL UP on the
# Part2 screen it starts on.
#
#   editor_jack_e2e.sh TAVLO KEBRI KEBRI_SONGS
#
# Checks: the program change C0 01 arrives as one whole message among the
# song's own, and the editor sent nothing to an output of its own.
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools).
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 TAVLO KEBRI KEBRI_SONGS" >&2
  exit 64
fi
tavlo=$1
kebri=$2
songs=$3
. "$(dirname "$0")/../../scripts/lib/jack.sh"
jack_require jackd jack_lsp jack_midi_dump

work=$(mktemp -d "${TMPDIR:-/tmp}/editor-jack.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="editor_e2e_$$"
KEBRI_SEGMENT="/kebri-editor-e2e-$$"
export JACK_DEFAULT_SERVER KEBRI_SEGMENT
dumpName="editor_dump_$$"
jack_server_pid=""
dumpPid=""

# The clients first (the player, then the dump), then the server.
cleanUp() {
  "$kebri" --stop >/dev/null 2>&1
  rm -f "/dev/shm$KEBRI_SEGMENT.lock"
  [ -n "$dumpPid" ] && jack_stop "$dumpPid"
  [ -n "$jack_server_pid" ] && jack_stop "$jack_server_pid"
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 1' INT TERM

fail() { jack_fail "$*" jackd dump tavlo; }

jack_start_server 48000 1024 "$work/jackd.log" || fail "the JACK server did not start"
jack_midi_dump "$dumpName" >"$work/dump.log" 2>&1 &
dumpPid=$!
jack_wait_for 'jack_lsp 2>/dev/null | grep -qx "$dumpName:input"' || fail "jack_midi_dump did not start"
"$songs" "$work" || fail "the songs were not written"
"$kebri" "$work/dense.mid" "--out=jack:$dumpName" || fail "kebri did not start"
jack_wait_for 'grep -qi "note on" "$work/dump.log"' || fail "the song did not sound"

cp "$(dirname "$0")/../../data/tavlo.ini" "$work/tavlo.ini"
(cd "$work" && "$tavlo" --headless --real-time --mpu=log:mpu.log --serial=none --sb=none \
  "--keys=WAIT:300 ROLLUP WAIT:500" --dump-text screen.txt >"$work/tavlo.log" 2>&1) ||
  fail "tavlo ended with status $?"

# jack_midi_dump prints one line per event: its bytes in hexadecimal.
jack_wait_for 'grep -qi "^ *[0-9]*: *c0 01\( \|$\)" "$work/dump.log"' 20 ||
  fail "C0 01 did not arrive as a message of its own"
[ ! -s "$work/mpu.log" ] || fail "the editor sent to its own output: $(cat "$work/mpu.log")"
echo "passed: the editor's edit arrived over JACK through kebri"
