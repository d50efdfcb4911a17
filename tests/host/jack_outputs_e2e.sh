#!/bin/bash
# The editor's outputs over a private JACK server (dummy driver), against
# jack_midi_dump standing in for a GS module:
#
#   jack_outputs_e2e.sh TAVLO signal TERM|HUP   a window run that played a test
#       note ends on the signal with all notes off and status 128+N
#   jack_outputs_e2e.sh TAVLO reconnect         the window's title follows the
#       port: lost when the monitor goes, back when it returns, and the next
#       edit reaches the new monitor
#   jack_outputs_e2e.sh TAVLO virtual           a monitor that connects to the
#       editor's virtual port after the start-up gets the GS reset and the setup
#   jack_outputs_e2e.sh TAVLO synth             synth:driver=jack makes audio
#       ports of the editor's own that carry the test note's sound
#
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK or X tools).
set -u

tavlo=$1
scenario=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/jack.sh"
. "$here/../../scripts/lib/xvfb.sh"
jack_require jackd jack_lsp jack_midi_dump jack_connect Xvfb xdotool
[ "$scenario" != synth ] || jack_require jack_rec

work=$(mktemp -d "${TMPDIR:-/tmp}/tavlo-outputs.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="tavlo_outputs_$$"
export JACK_DEFAULT_SERVER
dumpName="tavlo_monitor_$$"
jack_server_pid=""
dumpPid=""
tavloPid=""
xvfb_pid=""
jack_logs="jackd dump tavlo xvfb"

cleanUp() {
  # Clients first, then the server.
  [ -n "$tavloPid" ] && jack_stop "$tavloPid"
  [ -n "$dumpPid" ] && jack_stop "$dumpPid"
  [ -n "$jack_server_pid" ] && jack_stop "$jack_server_pid"
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  [ -n "${KEEP_WORK:-}" ] && cp -r "$work" "$KEEP_WORK"
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 1' INT TERM

startDump() {
  jack_midi_dump "$dumpName" >>"$work/dump.log" 2>&1 &
  dumpPid=$!
  jack_wait_for 'jack_lsp 2>/dev/null | grep -qx "$dumpName:input"' ||
    jack_fail "jack_midi_dump did not start"
}

# jack_midi_dump prints "   0: f0 41 ... note on ..." per event; compare the
# bytes in upper case.
received() {
  tr 'a-f' 'A-F' <"$work/dump.log" | grep -Eq "^ *[0-9]+: $1( |\$)"
}

# The editor in a window under Xvfb with the outputs given (the MPU-401
# board driving the monitor, unless told otherwise).
startWindow() {
  start_xvfb "$work" || jack_fail "Xvfb did not start"
  [ $# -gt 0 ] || set -- --mpu="jack:$dumpName" --serial=none --sb=none
  "$tavlo" "$@" --dump-text="$work/screen.txt" >"$work/tavlo.log" 2>&1 &
  tavloPid=$!
  window=""
  jack_wait_for 'window=$(xdotool search --onlyvisible --pid "$tavloPid" 2>/dev/null | head -n1); [ -n "$window" ]' 200 ||
    jack_fail "no window appeared"
}

gsReset="F0 41 10 42 12 40 00 7F 00 41 F7"

title() { xdotool getwindowname "$window" 2>/dev/null; }

titleIs() { [ "$(title)" = "$1" ]; }

pressKey() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" "$1"
}

jack_start_server 48000 1024 "$work/jackd.log" || jack_fail "the JACK server did not start"
case "$scenario" in signal | reconnect) startDump ;; esac

case "$scenario" in
  signal)
    signal=$3
    startWindow
    jack_wait_for 'received "$gsReset"' || jack_fail "the GS reset did not arrive"
    pressKey 5
    jack_wait_for 'received "90 3C 64"' || jack_fail "the test note did not arrive"
    kill "-$signal" "$tavloPid"
    jack_wait_for '! kill -0 "$tavloPid" 2>/dev/null' || jack_fail "the editor did not end on SIG$signal"
    wait "$tavloPid"
    status=$?
    tavloPid=""
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] || jack_fail "status $status after SIG$signal, not $expected"
    for channel in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
      jack_wait_for "received \"B$channel 7B 00\"" 20 ||
        jack_fail "no all-notes-off on channel $channel after SIG$signal"
    done
    [ -s "$work/screen.txt" ] || jack_fail "the text dump was not written"
    echo "passed: SIG$signal ended the editor with all notes off and status $status"
    ;;
  reconnect)
    # A name that matches nothing lists the ports there are.
    "$tavlo" --headless --keys "" --mpu=jack:nosuch >/dev/null 2>"$work/nosuch.log"
    grep -q "no JACK MIDI port named like \"nosuch\"; there are .*\"$dumpName:input\".*--list-outputs" \
      "$work/nosuch.log" || jack_fail "jack:nosuch did not list the ports: $(cat "$work/nosuch.log")"
    startWindow
    jack_wait_for 'received "$gsReset"' || jack_fail "the GS reset did not arrive"
    shown="TAVLO — MPU-401 → JACK $dumpName"
    jack_wait_for 'titleIs "$shown"' || jack_fail "the title is \"$(title)\", not \"$shown\""
    jack_stop "$dumpPid"
    dumpPid=""
    jack_wait_for 'title | grep -q "(lost"' || jack_fail "the title did not say the port was lost: $(title)"
    grep -q "lost" "$work/tavlo.log" || jack_fail "stderr did not say the port was lost"
    : >"$work/dump.log"
    startDump
    jack_wait_for 'titleIs "$shown"' || jack_fail "the title did not come back: $(title)"
    grep -q "back; .* dropped meanwhile" "$work/tavlo.log" || jack_fail "stderr did not say the port was back"
    pressKey 7
    jack_wait_for 'received "90 54 64"' || jack_fail "the edit after the return did not arrive"
    sed 's/^/  /' "$work/tavlo.log"
    echo "passed: the title followed the port away and back, and the next edit arrived"
    ;;
  virtual)
    virtualName="tavlo_virtual_$$"
    startWindow --mpu="virtual:$virtualName" --serial=none --sb=none
    ours=""
    jack_wait_for 'ours=$(jack_lsp 2>/dev/null | grep -x "TAVLO[^:]*:$virtualName"); [ -n "$ours" ]' ||
      jack_fail "the virtual port did not appear"
    shown="TAVLO — MPU-401 → virtual port $virtualName"
    jack_wait_for 'titleIs "$shown"' || jack_fail "the title is \"$(title)\", not \"$shown\""
    # An edit before anyone listens: part 1's vibrato rate one up.
    pressKey F3
    pressKey Prior
    sleep 1  # the start-up's messages and the edit have gone out to nobody
    startDump
    jack_connect "$ours" "$dumpName:input" || jack_fail "cannot connect $ours to the monitor"
    jack_wait_for 'received "$gsReset"' || jack_fail "the late reader got no GS reset"
    # The setup: the master volume, the edited value, part 1's receive channel.
    jack_wait_for 'received "F0 41 10 42 12 40 00 04 [0-9A-F]{2} [0-9A-F]{2} F7"' ||
      jack_fail "no master volume arrived"
    jack_wait_for 'received "F0 41 10 42 12 40 11 30 41 3E F7"' || jack_fail "the edited value did not arrive"
    jack_wait_for 'received "F0 41 10 42 12 40 11 02 00 2D F7"' || jack_fail "no receive channel arrived"
    echo "passed: a reader that connected late got the GS reset and the setup"
    ;;
  synth)
    startWindow --mpu=none --serial=none --sb=synth:driver=jack
    jack_wait_for 'jack_lsp 2>/dev/null | grep -q "^TAVLO[^:]*:left$"' ||
      jack_fail "the synthesizer's JACK ports did not appear: $(jack_lsp 2>/dev/null | tr '\n' ' ')"
    left=$(jack_lsp | grep -m1 "^TAVLO[^:]*:left$")
    right=$(jack_lsp | grep -m1 "^TAVLO[^:]*:right$")
    shown="TAVLO — Sound Blaster → built-in synthesizer (jack)"
    jack_wait_for 'titleIs "$shown"' 200 || jack_fail "the title is \"$(title)\", not \"$shown\""
    jack_rec -f "$work/sound.wav" -d 4 -b 16 "$left" "$right" >"$work/rec.log" 2>&1 &
    recPid=$!
    sleep 0.5
    pressKey 5
    wait "$recPid"
    # The loudest 16-bit sample after the header: silence is 0.
    peak=$(od -An -v -t d2 -j 44 "$work/sound.wav" | tr -s ' ' '\n' |
      awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
    [ "$peak" -gt 300 ] || jack_fail "the ports carried no sound (peak $peak)"
    echo "passed: synth:driver=jack played into JACK ports $left and $right (peak $peak)"
    ;;
  *)
    echo "unknown scenario $scenario" >&2
    exit 64
    ;;
esac
exit 0
