#!/bin/bash
# Read and Verify end to end: a private JACK server with the dummy driver, the
# test module as a second process (its MIDI IN and OUT on JACK), and the
# editor headless on the real clock with its output on the module's MIDI IN
# and --module-in on its MIDI OUT.
#
#   readback_e2e.sh TEST_MODULE TAVLO CASE
#
#   read      20 values set in the module, which the editor does not know,
#             show on their screens after a Read and stand in a Save
#   verify    Verify after a Read: "No differences."; one value changed in
#             the module behind the editor's back gives one line; S sends the
#             editor's values and the module's memory equals the editor again
#   silent    a request the module never answers is asked again, then named;
#             the rest is read
#   checksum  an answer with a wrong checksum is dropped and counted
#   slow      a module that answers one request later than a read waits:
#             the request asked again takes the late answer
#   esc       ESC stops the read after the request under way
#   mute      a module that answers nothing: the read gives up after three
#             runs (each asked twice) and says so
#   virtual   --module-in=virtual: the module's MIDI OUT connected to the
#             editor's own port "TAVLO module" after the start-up
#   player    with kebri playing to the module (readback_e2e.sh TEST_MODULE TAVLO
#             player KEBRI KEBRI_SONGS), the requests go through the player
#
# Exit status: 0 passed, 1 failed, 77 skipped (no JACK tools).
set -u

module=$(realpath "$1")
tavlo=$(realpath "$2")
case=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/jack.sh"
jack_require jackd jack_lsp

work=$(mktemp -d "${TMPDIR:-/tmp}/tavlo-readback.XXXXXX") || exit 1
JACK_DEFAULT_SERVER="tavlo_readback_$$"
export JACK_DEFAULT_SERVER
name="tavlo_module_$$"
modulePid=""
jack_server_pid=""
jack_logs="jackd module tavlo"

kebri=""
tavloPid=""
cleanUp() {
  [ -n "$tavloPid" ] && jack_stop "$tavloPid"
  [ -n "$kebri" ] && { "$kebri" --stop >/dev/null 2>&1; rm -f "/dev/shm/tavlo-readback-$$.lock"; }
  [ -n "$modulePid" ] && jack_stop "$modulePid"
  [ -n "$jack_server_pid" ] && jack_stop "$jack_server_pid"
  [ -n "${KEEP_WORK:-}" ] && cp -r "$work" "$KEEP_WORK"
  rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 1' INT TERM

jack_start_server 48000 512 "$work/jackd.log" || jack_fail "the JACK server did not start"
mkdir "$work/run" && cp "$here/../../data/tavlo.ini" "$work/run/"

# Twenty values away from what a GS reset leaves, each kept in a Save and
# shown on the All, Part1, Part2 or Map1 screen (address:value, hex), and
# part 1's modulation depth on pitch, which the Patch window shows.
settings=(
  400133:32 400135:0A 400004:64 40013A:30                      # All: reverb level, D-FB, volume, chorus level
  401130:50 401131:30 401132:30 401134:20 401136:30 401A30:20  # Part1: part 1, part 11
  401219:50 40121C:20 401222:10 401221:30 401201:10 401019:60  # Part2: part 2, part 10
  401F02:05                                                    # part 16's receive channel
  410224:50 410426:20 41052A:10                                # drum map 1: notes 36, 38, 42
)
extra=(402100:45)
setOptions=()
for setting in "${settings[@]}" "${extra[@]}"; do setOptions+=("--set=$setting"); done

startModule() {
  "$module" "$name" --delay=20 --dump="$work/module.dump" "$@" >"$work/module.log" 2>&1 &
  modulePid=$!
  jack_wait_for 'grep -q "^ready" "$work/module.log"' || jack_fail "the test module did not start"
}

stopModule() {
  jack_stop "$modulePid"
  modulePid=""
}

# The editor with a key script; its screen at the end in $work/screen.txt.
# It must end by itself well inside the time a read may take.
runTavlo() {
  rm -f "$work/screen.txt"
  (cd "$work/run" && exec timeout 120 "$tavlo" --headless --real-time /N \
    "--mpu=jack:$name:in" "--module-in=jack:$name:out" --dump-text="$work/screen.txt" \
    "${@:2}" --keys "$1") >>"$work/tavlo.log" 2>&1
  local status=$?
  [ "$status" -eq 0 ] || jack_fail "the editor ended with status $status after: $1"
}

row() { sed -n "${1}p" "$work/screen.txt"; }
screenHas() { head -n 25 "$work/screen.txt" | grep -qF -- "$1"; }
expectRow25() {
  row 25 | grep -qF -- "$1" || jack_fail "row 25 is \"$(row 25)\", not \"$1\""
}
requests() { grep -c '^request ' "$work/module.log"; }

# The value of an address in the module's memory, from its dump (SIGUSR1).
moduleValue() {
  local before
  before=$(grep -c '^dumped' "$work/module.log")
  kill -USR1 "$modulePid"
  jack_wait_for '[ "$(grep -c "^dumped" "$work/module.log")" -gt "$before" ]' ||
    jack_fail "the module did not dump its memory"
  grep "^$1 " "$work/module.dump" | cut -d' ' -f4
}

case $case in
read)
  startModule "${setOptions[@]}"
  runTavlo "S-F2"
  # Every value the editor keeps: besides the twenty, the drum setup differs
  # (a GS reset's map against the kit defaults of tavlo.ini).
  expectRow25 "Read: 803 values, "
  # The request that went first asked for the system block, at device 10h.
  grep -q '^request 40 00 00 7 ' "$work/module.log" || jack_fail "no request of the system block"
  # Every value on its screen: All, Part1 (after a pop-up from All), Part2,
  # Map1 (from note 36) and Patch. Rows as the text dump has them.
  expectShown() {  # KEYS ROW TEXT...: after the keys
    local keys=$1 rowNumber=$2
    shift 2
    runTavlo "$keys"
    for text in "$@"; do
      row "$rowNumber" | grep -qF -- "$text" ||
        jack_fail "after S-F2 $keys row $rowNumber is \"$(row "$rowNumber")\", without \"$text\""
    done
  }
  expectShown "S-F2 F2" 2 "MASTER VOLUME   100"
  expectShown "S-F2 F2" 5 "LEVEL 50" "LEVEL 48"
  expectShown "S-F2 F2" 6 "D-FB  10"
  expectShown "S-F2 F3" 9 "  1         80      48      64      48      64      32      64      48"
  expectShown "S-F2 F3" 19 " 11         32      64"
  # Read from Part2 comes back to Part2, whose column shows each part's
  # receive channel: part 16 receives channel 6.
  expectShown "F4 S-F2" 24 "  6 Piano 1"
  expectShown "S-F2 F4" 10 "Organ 1         17      80      32      16      48"
  expectShown "S-F2 F4" 18 " 10 STANDARD         1      96"
  map1="S-F2 S-F1 DOWN DOWN DOWN DOWN DOWN DOWN"
  expectShown "$map1" 11 "36 Kick Drum 1      80"
  expectShown "$map1" 13 "38 Snare Drum 1    127   32"
  expectShown "$map1" 17 "42 Closed Hi-hat   127   64   16"
  expectShown "S-F2 S-F3" 12 "PITCH  (semitone)       5"
  # A Save keeps them: the message list holds a data set of each (the parts'
  # channel values as control changes, with /S:12345), the settings file the
  # receive channel.
  runTavlo "S-F2 F6 BS BS BS BS BS \"read\" RET" /S:12345
  list=$(tr -d '\r' <"$work/run/read.def" | tr 'a-f' 'A-F')
  for bytes in "40 01 33 32" "40 01 35 0A" "40 00 04 64" "40 01 3A 30" "40 11 30 50" \
    "40 11 31 30" "40 11 32 30" "40 11 34 20" "40 11 36 30" "40 1A 30 20" "B1 07 50" \
    "B1 0A 20" "B1 5B 10" "B1 5D 30" "C1 10" "B9 07 60" "41 02 24 50" "41 04 26 20" \
    "41 05 2A 10"; do
    printf '%s\n' "$list" | grep -qF "$bytes" || jack_fail "the Save's list has no $bytes"
  done
  [ "$(od -A n -t u1 -j 424 -N 1 "$work/run/read.set" | tr -d ' ')" = 5 ] ||
    jack_fail "the Save's settings file does not hold part 16's receive channel"
  echo "passed: a Read shows the module's values and a Save keeps them"
  ;;
verify)
  # After the read's last request the module changes part 1's cutoff, as
  # its front panel would.
  startModule "${setOptions[@]}" "--change-after=$((44)):401132:40"
  runTavlo "S-F2 S-F5"
  [ "$(requests)" -eq 88 ] || jack_fail "a Read and a Verify asked $(requests) times, not 88"
  # One line: what, part, the editor's value, the module's; nothing under it.
  [ -n "${SHOW_SCREENS:-}" ] && head -n 25 "$work/screen.txt"
  row 12 | grep -qF "TVF Cutoff Frequency           1       48      64" ||
    jack_fail "Verify's first line is \"$(row 12)\""
  [ -z "$(row 13 | cut -c14-60 | tr -d ' ')" ] || jack_fail "Verify lists more: \"$(row 13)\""
  stopModule
  startModule "${setOptions[@]}"
  runTavlo "S-F2 S-F5"
  screenHas "No differences." || jack_fail "Verify after a Read finds differences"
  stopModule
  startModule "${setOptions[@]}" "--change-after=$((44)):401132:40"
  runTavlo "S-F2 S-F5 S"
  expectRow25 "Verify: 1 value sent to the module"
  [ "$(moduleValue "40 11 32")" = "30" ] || jack_fail "the module's cutoff is $(moduleValue "40 11 32"), not the editor's 30"
  echo "passed: Verify lists one change, and S makes the module equal to the editor"
  ;;
silent)
  startModule "${setOptions[@]}" --silent=401500
  runTavlo "S-F2"
  expectRow25 "no answer: part 5"
  expectRow25 "Read: 786 values, "
  [ "$(grep -c '^request 40 15 00 76 .* silent' "$work/module.log")" -eq 2 ] ||
    jack_fail "part 5 was not asked twice"
  echo "passed: a silent request is named and the rest is read"
  ;;
checksum)
  startModule "${setOptions[@]}" --bad-checksum=401100
  runTavlo "S-F2"
  expectRow25 "6 dropped (checksum)"  # part 1's answer, three data sets, asked twice
  expectRow25 "no answer: part 1"
  echo "passed: an answer with a wrong checksum is dropped and counted"
  ;;
slow)
  startModule "${setOptions[@]}" --slow=401100@600
  runTavlo "S-F2"
  expectRow25 "Read: 803 values, "
  row 25 | grep -qF "no answer" && jack_fail "the slow answer was not taken: $(row 25)"
  [ "$(grep -c '^request 40 11 00 ' "$work/module.log")" -eq 2 ] || jack_fail "part 1 was not asked twice"
  echo "passed: a slow answer is taken while its request is asked again"
  ;;
esc)
  startModule "${setOptions[@]}"
  runTavlo "S-F2 ESC"
  expectRow25 "stopped"
  [ "$(requests)" -le 2 ] || jack_fail "ESC let $(requests) requests go out"
  echo "passed: ESC stops a read"
  ;;
mute)
  startModule --mute
  start=$(date +%s)
  runTavlo "S-F2"
  expectRow25 "no answer from the module"
  [ "$(requests)" -eq 6 ] || jack_fail "a silent module was asked $(requests) times, not 6"
  echo "passed: a module that never answers ends the read in $(($(date +%s) - start)) s"
  ;;
virtual)
  jack_require jack_connect
  startModule "${setOptions[@]}"
  (cd "$work/run" && exec timeout 60 "$tavlo" --headless --real-time /N "--mpu=jack:$name:in" \
    --module-in=virtual --dump-text="$work/screen.txt" --keys "WAIT:3000 S-F2") \
    >>"$work/tavlo.log" 2>&1 &
  tavloPid=$!
  jack_wait_for 'port=$(jack_lsp 2>/dev/null | grep -m1 ":TAVLO module$"); [ -n "$port" ]' ||
    jack_fail "the editor's port TAVLO module did not appear"
  jack_connect "$name:out" "$port" || jack_fail "cannot connect the module to $port"
  wait "$tavloPid"
  status=$?
  tavloPid=""
  [ "$status" -eq 0 ] || jack_fail "the editor ended with status $status"
  expectRow25 "Read: 803 values, "
  echo "passed: a module connected to the editor's own port is read"
  ;;
player)
  kebri=$(realpath "$4")
  export KEBRI_SEGMENT="/tavlo-readback-$$"
  "$(realpath "$5")" "$work" || jack_fail "the songs were not written"
  startModule "${setOptions[@]}"
  # The editor's only way to the module is the player's port.
  "$kebri" "$work/held.mid" "--out=jack:$name:in" >"$work/kebri.log" 2>&1 ||
    jack_fail "kebri did not start"
  runTavlo "S-F2" --mpu=none
  expectRow25 "Read: 803 values, "
  row 25 | grep -qF "no answer" && jack_fail "answers were missing: $(row 25)"
  [ "$(requests)" -eq 44 ] || jack_fail "the module got $(requests) requests through the player, not 44"
  echo "passed: through the player, a Read reaches the module and its answers come back"
  ;;
*)
  echo "usage: $0 TEST_MODULE TAVLO read|verify|silent|checksum|slow|esc|mute|virtual|player [KEBRI KEBRI_SONGS]" >&2
  exit 64
  ;;
esac
