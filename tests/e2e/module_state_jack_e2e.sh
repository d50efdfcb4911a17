#!/bin/sh
# What the module holds, beside kebri as users meet it: a private JACK server
# with the dummy driver, a jack_midi_dump client, kebri playing to it, and
# tavlo headless on the real clock.
#
#   module_state_jack_e2e.sh TAVLO KEBRI RIG_SONGS PLAYER_CALL
#
# Checks: a song's exclusives (Room 1, chorus 5, part 1's cutoff 32, part 2's
# level 48, master volume 96, a drum level) show on All within half a second
# of being played, and on Part1, Part2 and Map1, and a Save beside the song
# writes them; kebri --bar 9 leaves the module's memory the player publishes
# as playing through to bar 9 does, and sends the state in a burst; part 3's
# volume held with XFER+f.1 keeps the song's controller and exclusive for it
# from the recorder, the rest of an exclusive goes out re-packed, and the
# same key lets the next one through.
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools).
set -u
if [ $# -ne 4 ]; then
  echo "usage: $0 TAVLO KEBRI RIG_SONGS PLAYER_CALL" >&2
  exit 64
fi
tavlo=$1
kebri=$2
songs=$3
call=$4
. "$(dirname "$0")/../../scripts/lib/jack.sh"
jack_require jackd jack_lsp jack_midi_dump

work=$(mktemp -d "${TMPDIR:-/tmp}/module-state.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="module_state_$$"
KEBRI_SEGMENT="/kebri-module-state-$$"
export JACK_DEFAULT_SERVER KEBRI_SEGMENT
dumpName="module_state_dump_$$"
jack_server_pid=""
dumpPid=""
editorPid=""

cleanUp() {
  [ -n "$editorPid" ] && kill "$editorPid" 2>/dev/null && wait "$editorPid" 2>/dev/null
  "$kebri" --stop >/dev/null 2>&1
  rm -f "/dev/shm$KEBRI_SEGMENT.lock"
  [ -n "$dumpPid" ] && jack_stop "$dumpPid"
  [ -n "$jack_server_pid" ] && jack_stop "$jack_server_pid"
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 1' INT TERM
jack_logs="jackd dump tavlo"

jack_start_server 48000 1024 "$work/jackd.log" || jack_fail "the JACK server did not start"
jack_midi_dump -a "$dumpName" >"$work/dump.log" 2>&1 &
dumpPid=$!
jack_wait_for 'jack_lsp 2>/dev/null | grep -qx "$dumpName:input"' || jack_fail "jack_midi_dump did not start"
"$songs" "$work" || jack_fail "the songs were not written"
cp "$(dirname "$0")/../../data/tavlo.ini" "$work/tavlo.ini"

# The dump as "FRAME BYTES" lines, bytes in upper case.
events() {
  sed -n -e 's/ *note o.*$//' -e 's/ *control change.*$//' -e 's/ *program change.*$//' \
    -e 's/^ *\([0-9][0-9]*\): \(.*\)$/\1 \2/p' "$work/dump.log" | tr 'a-f' 'A-F'
}
count() { events | wc -l; }
# The messages received after line $1 of events, without their frames.
after() { events | tail -n "+$(($1 + 1))" | cut -d' ' -f2-; }
has() { after "$1" | grep -qx "$2"; }
# tavlo headless on the real clock with a key script, in the background.
editor() {
  (cd "$work" && exec "$tavlo" --headless --real-time --mpu=log:mpu.log --serial=none --sb=none \
    "--keys=$1" --dump-text screen.txt >"$work/tavlo.log" 2>&1) &
  editorPid=$!
}
editorEnds() {
  wait "$editorPid" || jack_fail "tavlo ended with status $?"
  editorPid=""
}
row() { sed -n "${1}p" "$work/screen.txt"; }
play() {
  "$kebri" "$work/$1" "--out=jack:$dumpName" || jack_fail "kebri did not start $1"
}


# The dump's lines with their bytes only, in upper case.
messages() { after "$1"; }

# 1. The song's exclusives show, and a Save writes them. They come a second
# into the song; the editor, started with it, ends 1.3 s after its own start
# (which takes less than 0.2 s), so what it shows came within half a second.
play gs.mid
editor "F2 WAIT:1300"
editorEnds
row 4 | grep -q "00:Room 1 .*04:Feedback Chorus" || jack_fail "All: the effects do not show: $(row 4)"
row 2 | grep -q "^ MASTER VOLUME    96" || jack_fail "All: the master volume does not show: $(row 2)"
editor "F3 WAIT:300"
editorEnds
[ "$(row 9 | cut -c36-38)" = " 32" ] || jack_fail "Part1: part 1's cutoff: $(row 9)"
editor "WAIT:300"
editorEnds
[ "$(row 10 | cut -c28-30)" = " 48" ] || jack_fail "Part2: part 2's level: $(row 10)"
editor "S-F1 WAIT:300"
editorEnds
row 19 | grep -q "38 Snare Drum 1     20" || jack_fail "Map1: note 38's level: $(row 19)"
# The name field holds the song's path without ".mid": "gs" becomes "held".
editor 'WAIT:300 F6 BS BS "held" RET WAIT:300'
editorEnds
[ -f "$work/held.set" ] || jack_fail "Save did not write held.set beside the song"
byte() { od -An -tu1 -j "$1" -N1 "$work/held.set" | tr -d ' '; }
[ "$(byte 74)" = 0 ] && [ "$(byte 79)" = 4 ] && [ "$(byte 84)" = 96 ] &&
  [ "$(byte 169)" = 32 ] && [ "$(byte 314)" = 48 ] ||
  jack_fail "Save wrote other values: $(byte 74) $(byte 79) $(byte 84) $(byte 169) $(byte 314)"

# 2. kebri --bar 9 against playing through to bar 9.
play seek.mid
jack_wait_for '"$kebri" --status | grep -q "^bar:    9$"' 120 || jack_fail "seek.mid did not reach bar 9"
"$call" --gs-memory 0 >"$work/through.hex" || jack_fail "no module memory to read"
play seek.mid
mark=$(count)
"$kebri" --bar 9 | grep -qx "bar:    9" || jack_fail "--bar 9 did not go to bar 9"
"$call" --gs-memory 0 >"$work/seek.hex"
cmp -s "$work/through.hex" "$work/seek.hex" || jack_fail "the module after --bar 9 is not as after playing through:
$(diff "$work/through.hex" "$work/seek.hex" | head -5)"
jack_wait_for 'has $mark "91 40 64"' || jack_fail "bar 9's note did not come after the seek"
for m in "F0 41 10 42 12 40 00 7F 00 41 F7" "C1 09" "B1 00 08" "B0 07 46" "E0 00 50" \
  "F0 41 10 42 12 40 01 30 02 0D F7" "F0 41 10 42 12 40 00 04 5A 62 F7"; do
  messages "$mark" | grep -q "^$m" || jack_fail "the seek's burst lacks $m"
done

# 3. Part 3's volume held against the song, and let go.
play lock.mid
mark=$(count)
editor "WAIT:200 DOWN DOWN RIGHT +XFER F1 WAIT:100"
editorEnds
[ "$(row 11 | cut -c28-31)" = "100*" ] || jack_fail "the lock's mark is not there: $(row 11)"
"$kebri" --status | grep -q "^locked: A 40 13 19 = 100" || jack_fail "--status lists no lock"
jack_wait_for 'has $mark "B0 07 55"' || jack_fail "the song's other messages did not come"
messages "$mark" | grep -q "^B2 07 70" && jack_fail "the locked controller reached the module"
messages "$mark" | grep -q "^F0 41 10 42 12 40 13 19" && jack_fail "the locked exclusive reached the module"
messages "$mark" | grep -q "^F0 41 10 42 12 40 13 1A 40 41 1E 74 F7" ||
  jack_fail "the rest of the exclusive did not go out re-packed"
editor "WAIT:200 DOWN DOWN RIGHT +XFER F1 -XFER WAIT:100"
editorEnds
"$kebri" --status | grep -q "^locked:" && jack_fail "the lock was not let go"
jack_wait_for 'has $mark "B2 07 71"' || jack_fail "after the unlock the song's volume did not come"
"$kebri" --stop || jack_fail "--stop failed"
echo "passed: the module's state followed, chased by a seek and held against the song over JACK"
