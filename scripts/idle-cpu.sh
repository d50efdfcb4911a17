#!/bin/bash
# Measures how much processor time a program uses while it sits idle in its
# window: starts Xvfb, runs the command there, lets it settle, then reads the
# process's user and system time from /proc over the measuring time.
#
#   scripts/idle-cpu.sh [--seconds N] [--settle N] [--max PERCENT] COMMAND [ARGS...]
#
# Prints the time used as a percentage of one core and the wake-ups a
# second (context switches of all its threads); with --max, exits 1 when the
# time is above PERCENT.
set -u

seconds=10
settle=2
max=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --max) max="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  sed -n '2,10p' "$0" >&2
  exit 64
fi

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb "$work" || exit 1

"$@" >"$work/program.log" 2>&1 &
program_pid=$!
sleep "$settle"

# utime + stime in clock ticks: fields 14 and 15, counted after the ")" that
# ends the command name (which may itself hold spaces).
ticks() {
  local stat
  stat=$(cat "/proc/$program_pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

# Voluntary and involuntary context switches of every thread: each is a
# wake-up of the program.
switches() {
  cat /proc/"$program_pid"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

wakeBefore=$(switches)
before=$(ticks) || { echo "idle-cpu: the program ended early:" >&2; cat "$work/program.log" >&2; exit 1; }
sleep "$seconds"
after=$(ticks) || { echo "idle-cpu: the program ended during the measurement" >&2; exit 1; }
wakeAfter=$(switches)
hertz=$(getconf CLK_TCK)

percent=$(awk -v t=$((after - before)) -v hz="$hertz" -v s="$seconds" \
  'BEGIN { printf "%.2f", 100 * t / hz / s }')
wakeups=$(awk -v n=$((wakeAfter - wakeBefore)) -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
echo "idle-cpu: $percent% of one core over $seconds s ($((after - before)) ticks at $hertz Hz), $wakeups wake-ups/s"
if [ -n "$max" ] && awk -v p="$percent" -v m="$max" 'BEGIN { exit !(p > m) }'; then
  echo "idle-cpu: above the limit of $max%" >&2
  exit 1
fi
