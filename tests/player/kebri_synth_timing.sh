#!/bin/sh
# kebri through the built-in synthesizer on JACK, heard from JACK: a private
# server with the dummy driver at 1024-frame periods (21 ms), kebri playing
# the click song to synth:driver=jack, and jack_rec recording the
# synthesizer's ports. Every click of a pass must start within 1 ms of its
# time in the song (the pass's latency aside), where a message applied at
# the start of the next period would be up to a period off. A loaded
# machine may disturb one pass: any whole pass will do.
#
#   kebri_synth_timing.sh KEBRI KEBRI_SONGS CLICK_ONSETS
#
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools or SoundFont).
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 KEBRI KEBRI_SONGS CLICK_ONSETS" >&2
  exit 64
fi
kebri=$1
songs=$2
onsets=$3
. "$(dirname "$0")/../../scripts/lib/jack.sh"
jack_require jackd jack_lsp jack_rec
if [ ! -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ]; then
  echo "skipped: no GM SoundFont installed" >&2
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kebri-synth.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="kebri_synth_$$"
KEBRI_SEGMENT="/kebri-synth-$$"
export JACK_DEFAULT_SERVER KEBRI_SEGMENT
client="clicks_$$"
jack_server_pid=""
recorderPid=""

# The player and the recorder (JACK clients) first, then the server.
cleanUp() {
  "$kebri" --stop >/dev/null 2>&1
  rm -f "/dev/shm$KEBRI_SEGMENT.lock"
  [ -n "$recorderPid" ] && jack_stop "$recorderPid"
  [ -n "$jack_server_pid" ] && jack_stop "$jack_server_pid"
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 1' INT TERM
jack_logs="jackd kebri recorder onsets"

"$songs" "$work" || jack_fail "the songs were not written"
jack_start_server 48000 1024 "$work/jackd.log" || jack_fail "the JACK server did not start"
"$kebri" "$work/click.mid" "--out=synth:driver=jack,device=$client" >"$work/kebri.log" 2>&1 ||
  jack_fail "kebri did not start"
jack_wait_for 'jack_lsp 2>/dev/null | grep -qx "$client:right"' ||
  jack_fail "the synthesizer's JACK ports did not come up"
# The song lasts 8.3 s: two whole passes at least.
jack_rec -f "$work/clicks.wav" -d 18 -b 16 "$client:left" "$client:right" >"$work/recorder.log" 2>&1 &
recorderPid=$!
wait "$recorderPid"
recorderPid=""
"$kebri" --stop >/dev/null 2>&1
"$onsets" "$work/clicks.wav" 1.0 >"$work/onsets.log" 2>&1 || jack_fail "a click is off its time"
grep "largest error" "$work/onsets.log"
echo "passed"
