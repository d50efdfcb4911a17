# The checks both install tests run on installed programs (sourced):
#   check_programs BIN WORK TONE
# runs BIN/tavlo and BIN/kebri as a user would, with an empty environment,
# a home and a current directory of their own under WORK: tavlo --help, a
# headless run with a key script whose Part2 screen must show TONE as part
# 1's tone name (read from the installed tavlo.ini), kebri --help, and a
# song played to no output. The caller defines fail and stops the player
# (KEBRI_SEGMENT=$segment) when it ends.
segment="/tavlo-install-test-$$"

check_programs() {
  local bin=$1 work=$2 tone=$3
  mkdir -p "$work/home" "$work/run"
  run() {
    (cd "$work/run" && env -i PATH="$bin:/usr/bin:/bin" HOME="$work/home" \
      KEBRI_SEGMENT="$segment" JACK_NO_START_SERVER=1 LSAN_OPTIONS=print_suppressions=0 "$@")
  }
  run tavlo --help >"$work/help.txt" || fail "tavlo --help ended with status $?"
  grep -q '^Usage: tavlo' "$work/help.txt" || fail "tavlo --help: $(cat "$work/help.txt")"
  run tavlo --headless --keys "F4" --dump-text "$work/screen.txt" 2>"$work/tavlo.log" ||
    fail "the headless run ended with status $?: $(cat "$work/tavlo.log")"
  grep -q "^  1 $tone" "$work/screen.txt" ||
    fail "the installed tavlo.ini was not read: $(head -n 9 "$work/screen.txt")"

  run kebri --help >"$work/kebri-help.txt" || fail "kebri --help ended with status $?"
  grep -q '^Usage: kebri' "$work/kebri-help.txt" || fail "kebri --help: $(cat "$work/kebri-help.txt")"
  # A song of one note.
  printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\220\74\144\140\200\74\0\0\377\57\0' \
    >"$work/run/note.mid"
  run kebri note.mid --out=none 2>"$work/kebri.log" || fail "kebri note.mid: $(cat "$work/kebri.log")"
  run kebri --status >"$work/status.txt" || fail "kebri --status ended with status $?"
  grep -q "^song: .*/note.mid$" "$work/status.txt" || fail "kebri --status: $(cat "$work/status.txt")"
  run kebri --stop || fail "kebri --stop ended with status $?"
}
