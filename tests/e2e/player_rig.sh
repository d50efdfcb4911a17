# The rig the tests of the editor beside kebri stand on, sourced by them: a
# private JACK server with the dummy driver at $rate frames a second, a
# jack_midi_dump client with absolute frame times, the songs, and helpers to
# play a song, run tavlo headless on the real clock and read what the dump
# received. The caller sets kebri, songs (the program that writes them into
# $work), rig (the name of its server, segment and client) and, to run the
# editor, tavlo.
. "$(dirname "$0")/../../scripts/lib/jack.sh"
jack_require jackd jack_lsp jack_midi_dump

work=$(mktemp -d "${TMPDIR:-/tmp}/$rig.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="${rig}_$$"
KEBRI_SEGMENT="/kebri-$rig-$$"
export JACK_DEFAULT_SERVER KEBRI_SEGMENT
dumpName="${rig}_dump_$$"
jack_server_pid=""
dumpPid=""
editorPid=""
rate=48000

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

jack_start_server "$rate" 1024 "$work/jackd.log" || jack_fail "the JACK server did not start"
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
# The lines of events after line $1.
timedAfter() { events | tail -n "+$(($1 + 1))"; }
# The messages received after line $1 of events, without their frames.
after() { timedAfter "$1" | cut -d' ' -f2-; }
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
