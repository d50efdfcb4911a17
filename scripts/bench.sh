#!/usr/bin/env bash
# Measures the figures the project keeps an eye on. Anyone can run it:
#   scripts/bench.sh
# It builds the release preset, runs the Google Benchmarks (compose, font,
# start-up, the send path, a key on each screen), times the window's
# start-up under Xvfb and the CPU an idle editor uses on each screen and window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
cmake --preset release >/dev/null
cmake --build --preset release --target tavlo tavlo_bench >/dev/null
tavlo=build/release/src/tavlo

echo "== Google Benchmark"
build/release/bench/tavlo_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 2>/dev/null | grep -E "^(BM_|---|Benchmark)" || true

echo "== Window start-up to the first drawn main screen (process start to exit, Xvfb)"
work=$(mktemp -d)
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
. scripts/lib/xvfb.sh
start_xvfb "$work"
xvfb=$xvfb_pid
times=()
for _ in $(seq 11); do
  start=$(date +%s%N)
  "$tavlo" --keys S-HOME >/dev/null 2>&1 || true
  times+=($(( ($(date +%s%N) - start) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "median ${sorted[5]} us, fastest ${sorted[0]} us, slowest ${sorted[10]} us (11 runs)"
kill "$xvfb" 2>/dev/null || true

echo "== Idle editor in the window: CPU over 10 s"
for screen in "All:" "Part1:F3" "Part2:F4" "Study:F8" "Map1:S-F1" "Patch:S-F3" "User:S-F4"; do
  keys=${screen#*:}
  printf '%-6s ' "${screen%%:*}"
  scripts/idle-cpu.sh --seconds 10 "$tavlo" ${keys:+--keys "$keys"}
done

echo "== Idle editor in the window over 30 s: without a player, and beside kebri playing a dense song (aim: under 0.1% and 25 wake-ups/s)"
cmake --build --preset release --target kebri kebri_songs >/dev/null
songs=$(mktemp -d)
export KEBRI_SEGMENT="/kebri-bench-$$"
trap 'build/release/src/kebri --stop >/dev/null 2>&1 || true; rm -f "/dev/shm$KEBRI_SEGMENT.lock"; kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work" "$songs"' EXIT
build/release/tests/kebri_songs "$songs"
printf 'no player  '
scripts/idle-cpu.sh --seconds 30 "$tavlo" --mpu=none --serial=none --sb=none
build/release/src/kebri "$songs/dense.mid" --out=none
printf 'beside kebri  '
scripts/idle-cpu.sh --seconds 30 "$tavlo" --mpu=none --serial=none --sb=none

echo "== One asking pass of the player monitor beside kebri (the dense song)"
build/release/bench/tavlo_bench --benchmark_filter=PlayerMonitor 2>/dev/null | grep -E "^BM_" || true
build/release/src/kebri --stop >/dev/null
