#!/bin/bash
# Measures how much processor time a program uses while it sits idle in its
# window: starts Xvfb, runs the command there, lets it settle, then reads the
# time its threads spent on the processor from /proc over the measuring time.
#
#   scripts/idle-cpu.sh [--seconds N] [--settle N] [--max PERCENT] COMMAND [ARGS...]
#
# Prints the time used (every thread's, from /proc) as a percentage of one
# core and the wake-ups a second (context switches of all its threads); with
# --max, exits 1 when the time is above PERCENT.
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

# Nanoseconds on the processor of every thread (the first field of each
# schedstat): clock ticks (10 ms) would be too coarse for an idle program.
cpuNanoseconds() {
  cat /proc/"$program_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d", n }'
  [ -d "/proc/$program_pid" ]
}

# Voluntary and involuntary context switches of every thread: each is a
# wake-up of the program.
switches() {
  cat /proc/"$program_pid"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

wakeBefore=$(switches)
before=$(cpuNanoseconds) || { echo "idle-cpu: the program ended early:" >&2; cat "$work/program.log" >&2; exit 1; }
sleep "$seconds"
after=$(cpuNanoseconds) || { echo "idle-cpu: the program ended during the measurement" >&2; exit 1; }
wakeAfter=$(switches)

percent=$(awk -v t=$((after - before)) -v s="$seconds" 'BEGIN { printf "%.3f", 100 * t / 1e9 / s }')
wakeups=$(awk -v n=$((wakeAfter - wakeBefore)) -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
echo "idle-cpu: $percent% of one core over $seconds s, $wakeups wake-ups/s"
if [ -n "$max" ] && awk -v p="$percent" -v m="$max" 'BEGIN { exit !(p > m) }'; then
  echo "idle-cpu: above the limit of $max%" >&2
  exit 1
fi
