#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build/fuzz) and runs
# each for a while.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    each target for SECONDS (default 30)
#   scripts/fuzz.sh --runs N [TARGET...]     each target for N inputs
#   scripts/fuzz.sh --build [TARGET...]      only build them
# TARGET is a file name of fuzz/ without .cpp (ConfigurationFuzz, ...); by
# default every target. The corpus grows in build/fuzz/corpus/TARGET across
# runs, seeded from fuzz/seeds/TARGET; a crashing input is kept in
# build/fuzz/crashes/ and the script ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time=30)
build_only=0
if [[ "${1:-}" == "--build" ]]; then
  build_only=1
  shift
elif [[ "${1:-}" == "--runs" ]]; then
  limit=(-runs="$2")
  shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  limit=(-max_total_time="$1")
  shift
fi
jobs=$(nproc)
((jobs > 8)) && jobs=8
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*Fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
CC=clang-14 CXX=clang++-14 cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"
((build_only)) && exit 0
mkdir -p build/fuzz/crashes
status=0
# One target, its output in its log; the status says whether it found a fault.
run_target() {
  local target=$1 corpus=build/fuzz/corpus/$1 log=build/fuzz/$1.log
  local seeds=()
  mkdir -p "$corpus"
  [[ -d fuzz/seeds/$target ]] && seeds=("fuzz/seeds/$target")
  build/fuzz/"$target" "${limit[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/crashes/"$target"- "$corpus" "${seeds[@]}" >"$log" 2>&1
}

# The targets run side by side, as many at once as there are cores (up to 8),
# so the time a run takes grows with the targets over the cores, not with all
# of them.
declare -A pids
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  echo "=== fuzz $target (${limit[*]})"
  run_target "$target" &
  pids[$target]=$!
done
for target in "${targets[@]}"; do
  log=build/fuzz/$target.log
  if wait "${pids[$target]}"; then
    echo "--- $target"
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$log" || true
  else
    tail -n 40 "$log"
    echo "=== $target FAILED (input kept in build/fuzz/crashes/)"
    status=1
  fi
done
exit $status
