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
rig=editor_e2e
. "$(dirname "$0")/player_rig.sh"

play dense.mid
jack_wait_for 'grep -qi "note on" "$work/dump.log"' || jack_fail "the song did not sound"
editor "WAIT:300 ROLLUP WAIT:500"
editorEnds
# jack_midi_dump prints one line per event: its bytes in hexadecimal.
jack_wait_for 'grep -qi "^ *[0-9]*: *c0 01\( \|$\)" "$work/dump.log"' 20 ||
  jack_fail "C0 01 did not arrive as a message of its own"
[ ! -s "$work/mpu.log" ] || jack_fail "the editor sent to its own output: $(cat "$work/mpu.log")"
echo "passed: the editor's edit arrived over JACK through kebri"
