#!/bin/sh
# End-to-end test of the MIDI keyboard input over JACK: starts a private JACK
# server with the dummy driver and the keyboard client (jack_keyboard), runs
# the editor headless with its input and its output on the client's ports,
# and checks that the client's note-on and note-off came back on the current
# part's receive channel with their velocities.
#
#   jack_keyboard_e2e.sh JACK_KEYBOARD TAVLO [ROUNDS]
#
# It prints the client's latency line (the figures take ROUNDS 200 and a
# short period: JACK_PERIOD=64; the test's default period is 256 frames,
# which a busy machine keeps without losing cycles).
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools).
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 JACK_KEYBOARD TAVLO [ROUNDS]" >&2
  exit 64
fi
keyboard=$(realpath "$1")
tavlo=$(realpath "$2")
rounds=${3:-1}
for tool in jackd jack_lsp; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tavlo-keyboard.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="tavlo_keys_$$"
export JACK_DEFAULT_SERVER
name="tavlo_kb_$$"
keyboardPid=""
tavloPid=""

. "$(dirname "$0")/../../scripts/lib/jack.sh"

cleanUp() {
  [ -n "$tavloPid" ] && jack_stop "$tavloPid"
  [ -n "$keyboardPid" ] && jack_stop "$keyboardPid"
  [ -n "${jack_server_pid:-}" ] && jack_stop "$jack_server_pid"
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 1' INT TERM

jack_logs="jackd keyboard tavlo"

jack_start_server 48000 "${JACK_PERIOD:-256}" "$work/jackd.log" || jack_fail "the JACK server did not start"

# The keyboard stays until it is stopped, so the editor keeps its output
# port for as long as it runs.
JACK_KEYBOARD_STAY=1 "$keyboard" "$name" "$rounds" >"$work/keyboard.log" 2>&1 &
keyboardPid=$!
jack_wait_for 'jack_lsp 2>/dev/null | grep -qx "$name:in"' || jack_fail "jack_keyboard did not start"

# "{" moves part 1 to receive channel 2. The editor lives until its script
# (real time while a MIDI keyboard is open) is over.
mkdir "$work/run" && cp "$(dirname "$0")/../../data/tavlo.ini" "$work/run/"
(cd "$work/run" && exec "$tavlo" --headless "--midi-in=jack:$name:out" "--mpu=jack:$name:in" /N \
  --keys "{ WAIT:$((3000 + rounds * 100))") >"$work/tavlo.log" 2>&1 &
tavloPid=$!

jack_wait_for 'grep -q "^result " "$work/keyboard.log"' 600 || jack_fail "the keyboard did not finish"
grep -qx "result 0" "$work/keyboard.log" || jack_fail "the keyboard's notes did not all come back"
wait "$tavloPid"
tavloStatus=$?
tavloPid=""
jack_stop "$keyboardPid"
keyboardPid=""
[ "$tavloStatus" -eq 0 ] || jack_fail "the editor ended with status $tavloStatus"

grep -qx "91 3C 5A" "$work/keyboard.log" || jack_fail "no note-on 91 3C 5A"
grep -qx "81 3C 40" "$work/keyboard.log" || jack_fail "no note-off 81 3C 40"
grep '^latency' "$work/keyboard.log"
echo "passed: the keyboard's notes came back on the part's channel"
