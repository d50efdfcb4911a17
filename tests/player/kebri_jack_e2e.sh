#!/bin/sh
# kebri end to end over JACK: a private JACK server with the dummy driver, a
# jack_midi_dump client with absolute frame times, and kebri playing to it.
#
#   kebri_jack_e2e.sh KEBRI KEBRI_SONGS PLAYER_CALL
#
# Checks: the song's messages arrive in order at their frames (1 ms), pause
# ends every sounding note and the sustain, --volume 50 halves the volumes,
# bytes handed over in two calls arrive as one whole message between song
# messages, a second kebri replaces the first, --stop ends every note, and
# an output that matches nothing lists the inputs there are.
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools).
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 KEBRI KEBRI_SONGS PLAYER_CALL" >&2
  exit 64
fi
kebri=$1
songs=$2
call=$3
rig=kebri_e2e
. "$(dirname "$0")/../e2e/player_rig.sh"

# 1. Order and time: timing.mid loops every 1.5 s; one loop of its 33
# messages must come in order, each within 1 ms (48 frames) of its time.
# A loop that the loaded machine's JACK server disturbed (an xrun) may miss
# an event, so any one of five loops will do.
play timing.mid
expected="$work/expected"
{
  echo "0 C0 00"
  i=0
  while [ $i -lt 16 ]; do
    on=$((i * 120))
    off=$((on + 60))
    for tick in $on $off; do
      if [ $tick -lt 960 ]; then frame=$((tick * 50)); else frame=$((48000 + (tick - 960) * 25)); fi
      status=$([ $tick -eq $on ] && echo 9 || echo 8)$((i % 2))
      velocity=$([ $tick -eq $on ] && echo 64 || echo 00)
      printf '%d %s %X %s\n' $frame "$status" $((60 + i)) "$velocity"
    done
    i=$((i + 1))
  done
} >"$expected"
jack_wait_for '[ "$(events | grep -c " C0 00$")" -ge 6 ]' 200 || jack_fail "timing.mid did not loop five times"
events | awk -v tolerance=48 '
  NR == FNR { want[NR - 1] = $0; n = NR; next }
  {
    frame = $1; $1 = ""; message = substr($0, 2)
    if (message == "C0 00") { start = frame; at = 0; good = 1 }
    if (at < 0 || at >= n) next
    wanted = want[at]; split(wanted, w, " "); sub(/^[0-9]+ /, "", wanted)
    d = frame - start - w[1]; if (d < 0) d = -d
    if (message != wanted || d > tolerance) { good = 0; at = -1; next }
    if (++at == n && good) passed = 1
  }
  END { exit passed ? 0 : 1 }' "$expected" - || jack_fail "no loop of timing.mid arrived in order on time"
"$kebri" --stop || jack_fail "--stop failed"
has 0 "B0 7B 00" && has 0 "B1 7B 00" || jack_fail "--stop did not end the notes"

# 2. Pause, volume and continue on held.mid.
mark=$(count)
play held.mid
jack_wait_for 'has $mark "93 3C 64"' || jack_fail "the chord did not sound"
mark=$(count)
"$kebri" --pause || jack_fail "--pause failed"
for off in "80 30 00" "81 34 00" "82 38 00" "83 3C 00" "B0 40 00"; do
  jack_wait_for 'has $mark "$off"' || jack_fail "pause did not send $off"
done
mark=$(count)
"$kebri" --volume 50 || jack_fail "--volume failed"
for channel in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
  jack_wait_for 'has $mark "B$channel 07 32"' || jack_fail "--volume 50 did not send B$channel 07 32"
done
after "$mark" | grep -q "^B. 07 64$" && jack_fail "a volume of 100 went out after --volume 50"
mark=$(count)
"$kebri" --continue || jack_fail "--continue failed"
jack_wait_for 'has $mark "C3 18"' || jack_fail "continue did not resend the programs"
jack_wait_for 'has $mark "B3 07 32"' || jack_fail "continue did not resend the scaled volume"

# 3. A second kebri replaces the first; bytes handed over in two calls
# arrive whole among the dense song's messages.
play dense.mid
[ "$(jack_lsp | grep -c '^kebri\(-[0-9]*\)\{0,1\}:')" -eq 1 ] || jack_fail "two players are left: $(jack_lsp)"
sleep 0.5
mark=$(count)
"$call" 2900 0 F0 41 10 42 12 >/dev/null || jack_fail "the first half was not taken"
sleep 0.05
"$call" 2900 0 40 00 7F 00 41 F7 >/dev/null || jack_fail "the second half was not taken"
jack_wait_for 'has $mark "F0 41 10 42 12 40 00 7F 00 41 F7"' || jack_fail "the handed-over message did not arrive whole"
"$kebri" --stop || jack_fail "--stop failed"

# 4. An output that matches nothing names the JACK MIDI inputs there are.
"$kebri" "$work/timing.mid" --out=jack:nosuch >/dev/null 2>"$work/nosuch.log" &&
  jack_fail "kebri played to jack:nosuch"
grep -q "jack:nosuch: no JACK MIDI input named like that; there are .*\"$dumpName:input\"" \
  "$work/nosuch.log" || jack_fail "jack:nosuch did not list the inputs: $(cat "$work/nosuch.log")"
echo "passed: kebri's messages arrived over JACK in order and on time"
