#!/bin/sh
# The editor's setup put into a song (SHIFT+f.8 beside it) and played by
# kebri to a JACK client, as users meet them: a private JACK server with the
# dummy driver, jack_midi_dump with absolute frame times, kebri, and tavlo
# headless on the real clock beside it.
#
#   setup_song_jack_e2e.sh TAVLO KEBRI RIG_SONGS GS_STATE_COMPARE
#
# Checks: setup-setup.mid is written; played, the module's memory after the
# setup measures is what the editor's setup.syx sets, the song's own setup
# (part 2 at 110) is gone and the editor's edit (111) is there; every note
# of the song comes, in order, each at its time after the first (within 2
# ms), the first at the end of the setup's measures; the pan after the
# first note is kept.
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools or mido).
set -u
if [ $# -ne 4 ]; then
  echo "usage: $0 TAVLO KEBRI RIG_SONGS GS_STATE_COMPARE" >&2
  exit 64
fi
tavlo=$1
kebri=$2
songs=$3
compare=$4
/usr/bin/python3 -c 'import mido' 2>/dev/null || { echo "skipped: python3-mido is not installed" >&2; exit 77; }
rig=setup_song
. "$(dirname "$0")/player_rig.sh"

# 1. Beside the song the editor raises part 2's volume to 111, offers
#    setup-setup.mid on SHIFT+f.8 and saves setup.syx with f.6.
play setup.mid
jack_wait_for 'has 0 "93 30 64"' || jack_fail "the song did not sound"
editor "WAIT:1500 RIGHT DOWN ROLLUP WAIT:300 F6 RET WAIT:300 S-F8 RET WAIT:500"
editorEnds
"$kebri" --stop >/dev/null 2>&1
[ -s "$work/setup-setup.mid" ] || jack_fail "setup-setup.mid was not written: $(row 25)"
[ -s "$work/setup.syx" ] || jack_fail "setup.syx was not written"
sleep 0.5

# 2. kebri plays the song with the setup once through.
mark=$(count)
play setup-setup.mid
jack_wait_for '[ "$(after $mark | grep -c "^93 [0-9A-F]* 64$")" -ge 32 ]' 300 ||
  jack_fail "not every note came: $(after $mark | grep -c "^93 [0-9A-F]* 64$") of 32"
"$kebri" --stop >/dev/null 2>&1
timedAfter "$mark" | awk '/ 93 [0-9A-F]+ 64$/ { n++ } { print } n == 32 { exit }' >"$work/pass.txt"

# The module after the setup: what came before the first note.
awk '/ 93 [0-9A-F]+ 64$/ { exit } { $1 = ""; print }' "$work/pass.txt" >"$work/setup.txt"
"$compare" "$work/setup.syx" "$work/setup.txt" >"$work/compare.log" ||
  jack_fail "the module after the setup is not the editor's" compare
grep -qx " B1 07 6E" "$work/setup.txt" && jack_fail "the song's own volume of part 2 was sent"
grep -qx " B1 07 6F" "$work/setup.txt" || jack_fail "the editor's volume of part 2 was not sent"
grep -q " B3 0A 20$" "$work/pass.txt" || jack_fail "the pan after the first note was lost"

# The notes: in order, each at its time in the song after the first (mido
# reads the original), the first when the setup's measures have passed.
/usr/bin/python3 - "$work/setup.mid" "$work/setup-setup.mid" "$work/pass.txt" "$rate" <<'PY' ||
import sys, mido
def note_times(path):
    t, out = 0.0, []
    for m in mido.MidiFile(path):
        t += m.time
        if m.type == "note_on" and m.velocity > 0:
            out.append((t, m.bin().hex().upper()))
    return out
song, placed = note_times(sys.argv[1]), note_times(sys.argv[2])
rate = int(sys.argv[4])
lines = [l.split(" ", 1) for l in open(sys.argv[3]).read().splitlines()]
start = int(lines[0][0])
played = [((int(f) - start) / rate, b.replace(" ", "")) for f, b in lines
          if b.startswith("93 ") and b.endswith(" 64")]
if [b for _, b in played] != [b for _, b in song]:
    sys.exit("the notes came as %s" % [b for _, b in played])
shift = placed[0][0]
if abs(played[0][0] - shift) > 0.002:
    sys.exit("the first note came at %.4f s, the setup ends at %.4f s" % (played[0][0], shift))
for (p, b), (s, _) in zip(played, song):
    if abs((p - played[0][0]) - (s - song[0][0])) > 0.002:
        sys.exit("note %s at %.4f s after the first, in the song %.4f s" % (b, p - played[0][0], s - song[0][0]))
print("notes on time after %.3f s of setup" % shift)
PY
  jack_fail "the song's notes did not come as the song has them"
echo "passed: the song with the editor's setup over JACK"
