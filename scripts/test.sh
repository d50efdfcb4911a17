#!/usr/bin/env bash
# Installs what is missing, builds TAVLO three times (release, the programs
# with clang, and with AddressSanitizer + UBSan), runs every test in the
# sanitizer build, builds the Debian package and tries it, then runs every
# fuzz target for 10 s. The window and JACK tests start their own Xvfb
# and jackd. What failed is named again at the end, where a log's tail
# shows it.
#   scripts/test.sh                  as CI runs it
#   scripts/test.sh --release-tests  the release build's tests as well
set -euo pipefail
cd "$(dirname "$0")/.."
release_tests=0
[[ "${1:-}" == "--release-tests" ]] && release_tests=1
scripts/deps.sh --test
jobs=$(nproc)
failed=()
passed_tests=0
failed_tests=0

# JACK keeps its servers in a registry of eight places in /dev/shm. A server
# killed while a client still hung on leaves its place taken for good, and
# once all eight are, no server starts. With no server running, nothing in
# the registry is alive.
if ! pgrep -x jackd >/dev/null 2>&1 && ! pgrep -x jackdbus >/dev/null 2>&1; then
  rm -f /dev/shm/jack-shm-registry /dev/shm/jack_sem.* /dev/shm/jack-[0-9]*
fi

echo "=== clang-format"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror || failed+=("clang-format")
# The release build's programs and benchmarks must build without a
# warning; its tests repeat the sanitizer build's, and compiling them costs
# more than a third of a run, so they are built and run only when asked.
presets=(sanitize)
release_targets=(--target tavlo kebri tavlo_bench)
if ((release_tests)); then
  presets=(release sanitize)
  release_targets=()
fi
for preset in release sanitize; do
  targets=()
  [[ $preset == release ]] && targets=("${release_targets[@]}")
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" "${targets[@]}" || failed+=("$preset build")
done
# clang's warnings differ from GCC's: the programs are compiled with it too.
echo "=== clang build"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs" || failed+=("clang build")
for preset in "${presets[@]}"; do
  [[ " ${failed[*]} " == *" $preset build "* ]] && continue
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "build/$preset/ctest.log" ||
    failed+=("$preset tests")
  # "100% tests passed, 0 tests failed out of 736"
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "build/$preset/ctest.log" | tail -n1 || true)
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    ((failed_tests += BASH_REMATCH[1], passed_tests += BASH_REMATCH[2] - BASH_REMATCH[1])) || true
  fi
done
# The Debian package, built as a packager builds it (-O3), installed, run
# and removed.
echo "=== package"
scripts/package.sh --test || failed+=("package")
echo "=== fuzz"
scripts/fuzz.sh 10 || failed+=("fuzz")

if ((${#failed[@]} == 0)); then
  echo "=== all passed"
  echo "tests: $passed_tests passed, $failed_tests failed"
  exit 0
fi
for preset in release sanitize; do
  list=build/$preset/Testing/Temporary/LastTestsFailed.log
  [[ " ${failed[*]} " == *" $preset tests "* && -s $list ]] || continue
  echo "=== $preset: the failed tests, and the end of their output"
  cat "$list"
  ctest --preset "$preset" --rerun-failed --output-on-failure 2>&1 | tail -n 150 || true
done
echo "=== FAILED: ${failed[*]}"
echo "tests: $passed_tests passed, $failed_tests failed"
exit 1
