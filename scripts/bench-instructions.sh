#!/usr/bin/env bash
# Instructions per iteration of the send path, compose and the screens' key
# benchmarks, counted by callgrind: each benchmark runs once with one
# repetition and once with six (--benchmark_min_time=0 runs one iteration
# each), and one iteration is (cost of 6 - cost of 1) / 5, which leaves out
# the program's start and the benchmark's set-up.
#   scripts/bench-instructions.sh [--before DIR] [--toggle-collect=FUNCTION] [REGEX]
# --before DIR: a second tree (or its tavlo_bench) counted beside this one.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "valgrind is missing: scripts/deps.sh --test" >&2; exit 1; }
before="" toggle="" filter='BM_(KeyTo|Compose$|.*Screen.*Key|.*Window.*Key|StudyStepKey)'
while (($#)); do
  case $1 in
    --before) before=$2; shift 2 ;;
    --toggle-collect=*) toggle=$1; shift ;;
    *) filter=$1; shift ;;
  esac
done

# The release tavlo_bench of a tree, built when it is not there.
benchOf() {
  local tree=$1
  [[ -f $tree && -x $tree ]] && { echo "$tree"; return; }
  if [[ ! -x $tree/build/release/bench/tavlo_bench ]]; then
    (cd "$tree" && cmake --preset release >/dev/null &&
      nice cmake --build --preset release -j 6 --target tavlo_bench >/dev/null)
  fi
  echo "$tree/build/release/bench/tavlo_bench"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Instructions of one run of one benchmark with REPS repetitions.
cost() {
  local bench=$1 name=$2 reps=$3 out="$work/cg.$$.$RANDOM"
  nice valgrind --tool=callgrind --callgrind-out-file="$out" ${toggle:+"$toggle"} \
    "$bench" --benchmark_filter="^$name\$" --benchmark_min_time=0 \
    --benchmark_repetitions="$reps" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}'
}
perIteration() { echo $((($(cost "$1" "$2" 6) - $(cost "$1" "$2" 1)) / 5)); }

now=$(benchOf .)
old=""
[[ -n $before ]] && old=$(benchOf "$before")
names=$("$now" --benchmark_list_tests 2>/dev/null | grep -E "$filter")
if [[ -n $old ]]; then
  printf '%-32s %14s %14s %8s\n' benchmark before now change
else
  printf '%-32s %14s\n' benchmark instructions
fi
for name in $names; do
  n=$(perIteration "$now" "$name")
  if [[ -n $old ]]; then
    if "$old" --benchmark_list_tests 2>/dev/null | grep -qx "$name"; then
      b=$(perIteration "$old" "$name")
      printf '%-32s %14d %14d %7s%%\n' "$name" "$b" "$n" \
        "$(awk -v b="$b" -v n="$n" 'BEGIN { printf "%+.1f", b ? 100 * (n - b) / b : 0 }')"
    else
      printf '%-32s %14s %14d %8s\n' "$name" - "$n" new
    fi
  else
    printf '%-32s %14d\n' "$name" "$n"
  fi
done
