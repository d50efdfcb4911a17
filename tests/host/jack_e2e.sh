#!/bin/sh
# End-to-end test over JACK: starts a private JACK server with the dummy
# driver and a jack_midi_dump client, runs the command given as arguments
# (every "@PORT@" in it becomes the dump client's name, for jack:@PORT@),
# and checks that the dump received the GS reset and a note-on.
#
#   jack_e2e.sh build/tests/jack_send jack:@PORT@
#   jack_e2e.sh tavlo --headless --mpu=jack:@PORT@ ...
#
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools).
set -u

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 64
fi
. "$(dirname "$0")/../../scripts/lib/jack.sh"
jack_require jackd jack_lsp jack_midi_dump
work=$(mktemp -d "${TMPDIR:-/tmp}/tavlo-jack.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="tavlo_e2e_$$"
export JACK_DEFAULT_SERVER
dumpName="tavlo_dump_$$"
jack_server_pid=""
dumpPid=""

cleanUp() {
  [ -n "$dumpPid" ] && jack_stop "$dumpPid"
  [ -n "$jack_server_pid" ] && jack_stop "$jack_server_pid"
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 1' INT TERM

jack_logs="jackd dump command"

jack_start_server 48000 2048 "$work/jackd.log" || jack_fail "the JACK server did not start"

jack_midi_dump "$dumpName" >"$work/dump.log" 2>&1 &
dumpPid=$!
jack_wait_for 'jack_lsp 2>/dev/null | grep -qx "$dumpName:input"' || jack_fail "jack_midi_dump did not start"

# The command, with @PORT@ replaced in every argument.
for argument in "$@"; do
  shift
  set -- "$@" "$(printf '%s' "$argument" | sed "s/@PORT@/$dumpName/g")"
done
"$@" >"$work/command.log" 2>&1 || jack_fail "the command failed: $*"

# jack_midi_dump prints "   0: f0 41 ..." per event; compare in upper case.
received() {
  sed -e 's/^ *[0-9]*: //' -e 's/ *note.*$//' "$work/dump.log" | tr 'a-f' 'A-F' | grep -qx "$1"
}
jack_wait_for 'received "F0 41 10 42 12 40 00 7F 00 41 F7"' || jack_fail "the GS reset did not arrive"
jack_wait_for 'received "90 3C 64"' || jack_fail "the note-on did not arrive"
echo "passed: GS reset and note-on arrived over JACK"
