#!/bin/sh
# The editor beside kebri as users meet them: a private JACK server with the
# dummy driver, a jack_midi_dump client with absolute frame times, kebri
# playing to it, and tavlo headless on the real clock.
#
#   editor_player_jack_e2e.sh TAVLO KEBRI RIG_SONGS
#
# Checks: edits of part 2's volume (to 113) and part 3's (to 0) survive ESC,
# ESC and kebri --volume 80; a second song started under the editor is taken
# over (title, GSD file) and not paused; after --stop and a new kebri the
# editor's next edit reaches the new player; a tie in an RCP and a G36 song
# is one note as long as the two gates.
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools).
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 TAVLO KEBRI RIG_SONGS" >&2
  exit 64
fi
tavlo=$1
kebri=$2
songs=$3
rig=editor_player
. "$(dirname "$0")/player_rig.sh"

# 1. Edits survive the fade, the pause, the continue and another volume.
play first.mid
jack_wait_for 'has 0 "93 30 64"' || jack_fail "the song did not sound"
mark=$(count)
editor "WAIT:1500 RIGHT DOWN ROLLUP WAIT:1 ROLLUP WAIT:1 ROLLUP WAIT:500 DOWN ROLLDOWN WAIT:1 \
ROLLDOWN WAIT:1 ROLLDOWN WAIT:1 ROLLDOWN WAIT:500 ESC WAIT:1500 ESC WAIT:1000"
editorEnds
has "$mark" "B1 07 71" || jack_fail "part 2's edit to 113 did not arrive"
has "$mark" "B2 07 00" || jack_fail "part 3's edit to 0 did not arrive"
# From part 3's edit on: every volume of part 2 scales 113 (never 110), and
# part 3's stays 0.
from=$(after "$mark" | grep -nx "B2 07 00" | head -n 1 | cut -d: -f1)
afterEdit() { after "$mark" | tail -n "+$from"; }
scaled=$(awk 'BEGIN { for (p = 100; p >= 0; p -= 7) printf "%02X ", int(113 * p / 100); print "71" }')
bad=$(afterEdit | awk -v ok="$scaled" '
  BEGIN { n = split(ok, list, " "); for (i = 1; i <= n; ++i) good[list[i]] = 1 }
  $1 == "B1" && $2 == "07" && !($3 in good) { print; exit }
  $1 == "B2" && $2 == "07" && $3 != "00" { print; exit }')
[ -z "$bad" ] || jack_fail "a volume the fade or continue took from the song: $bad"
steps=$(afterEdit | grep "^B1 07 " | sort -u | wc -l)
[ "$steps" -ge 5 ] || jack_fail "the fade sent only $steps levels of part 2's 113"
[ "$(afterEdit | grep -cx "B1 07 71")" -ge 2 ] || jack_fail "113 was not sent again after the pause"
"$kebri" --status | grep -q "state:  playing" || jack_fail "the song did not continue"
mark=$(count)
"$kebri" --volume 80 || jack_fail "--volume 80 failed"
jack_wait_for 'has $mark "B1 07 5A" && has $mark "B2 07 00"' || jack_fail "--volume 80 did not send 90 and 0"

# 2. A second song under the running editor is taken over, not paused.
editor "WAIT:4000"
sleep 1.5
play second.mid
editorEnds
row 1 | grep -q "^ BGM : Second Song" || jack_fail "row 1 kept the old title: $(row 1)"
row 1 | grep -q "pause" && jack_fail "the new song was paused"
row 9 | grep -q " 9 *$" || jack_fail "second.gsd was not loaded: $(row 9)"
"$kebri" --status | grep -q "state:  playing" || jack_fail "the new song is not playing"

# 3. --stop, a new kebri, and the editor's next edit reaches the new player.
editor "WAIT:1000 ROLLUP WAIT:4000 ROLLUP WAIT:1000"
sleep 2
"$kebri" --stop || jack_fail "--stop failed"
sleep 0.5
mark=$(count)
play first.mid
editorEnds
after "$mark" | grep -q "^C0 0[0-9A-F]$" || jack_fail "the edit after the restart did not reach the new player"

# 4. Ties: one note-on, the note-off 720 ms later (34560 frames), in both layouts.
for song in tie.rcp tie.g36; do
  mark=$(count)
  play "$song"
  jack_wait_for '[ "$(after $mark | grep -c "^94 3C 64$")" -ge 2 ]' 50 || jack_fail "$song did not loop"
  events | tail -n "+$((mark + 1))" | awk '
    $3 == "3C" && !start && $2 == "94" { start = $1; next }
    $3 == "3C" && start { d = $1 - start; ok = $2 == "84" && d >= 34560 - 96 && d <= 34560 + 96; exit }
    END { exit ok ? 0 : 1 }' || jack_fail "$song: the tie did not play as one note of 720 ms"
done
"$kebri" --stop || jack_fail "--stop failed"
echo "passed: edits, new songs, a new player and ties over JACK beside the editor"
