#!/usr/bin/env bash
# Installs what is missing, builds TAVLO five times (with AddressSanitizer
# + UBSan; the release preset's programs and benchmarks; the Debian
# package; the programs with clang; the fuzz targets), runs every test in
# the sanitizer build, tries the package, and runs every fuzz
# target for 5 s; all but the sanitizer build and the tests run beside the
# tests. The window and JACK tests start their own Xvfb and jackd. What
# failed is named again at the end, where a log's tail shows it.
#   scripts/test.sh                  as CI runs it
#   scripts/test.sh --release-tests  the release preset's tests as well
set -euo pipefail
cd "$(dirname "$0")/.."
release_tests=0
[[ "${1:-}" == "--release-tests" ]] && release_tests=1
scripts/deps.sh --test
jobs=$(nproc)
failed=()
passed_tests=0
failed_tests=0
started=$SECONDS
# "=== step" with the seconds since the start, so a slow step shows.
step() { echo "=== $1 ($((SECONDS - started)) s)"; }

# JACK keeps its servers in a registry of eight places in /dev/shm. A server
# killed while a client still hung on leaves its place taken for good, and
# once all eight are, no server starts. With no server running, nothing in
# the registry is alive.
if ! pgrep -x jackd >/dev/null 2>&1 && ! pgrep -x jackdbus >/dev/null 2>&1; then
  rm -f /dev/shm/jack-shm-registry /dev/shm/jack_sem.* /dev/shm/jack-[0-9]*
fi

# A run's builds take about 1.5 GB (and the compiler cache, where there is
# one, its own); a disk that fills up midway fails the builds with messages
# that do not say why, so say it first.
free_mb=$(df -Pm . | awk 'NR == 2 { print $4 }')
if [[ -n $free_mb ]] && ((free_mb < 3000)); then
  echo "warning: only ${free_mb} MB free on the disk of $(pwd); the builds need about 1500 MB" >&2
fi

step "clang-format"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror || failed+=("clang-format")

step "sanitize build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs" || failed+=("sanitize build")

# The other builds compile, and the fuzz targets run, while the tests run:
# the tests leave the cores idle for long stretches (the JACK and window
# tests run one at a time, and wait on real time), and these take only that
# time (SCHED_IDLE), so a test never waits for them. Their output is shown
# after the tests.
#   The release build's programs and benchmarks must build without a
# warning at -O2, the package's programs at -O3 (GCC's warnings differ
# between the two), and clang's warnings differ from GCC's: the programs are
# compiled with it too. The release build's tests repeat the sanitizer
# build's, so they are built and run only when asked. The Debian package,
# built as a packager builds it, is installed, run and removed (at the
# normal priority, as a user runs it).
mkdir -p build
beside_log=build/beside-the-tests.log
beside_failed=build/beside-the-tests.failed
rm -f "$beside_failed"
idle=(chrt --idle 0)
"${idle[@]}" true 2>/dev/null || idle=(nice -n 19)
(
  if ((!release_tests)); then
    step "release build"
    { cmake --preset release >/dev/null &&
      "${idle[@]}" cmake --build --preset release -j "$jobs" --target tavlo kebri tavlo_bench; } ||
      echo "release build" >>"$beside_failed"
  fi
  step "package build"
  "${idle[@]}" scripts/package.sh || echo "package build" >>"$beside_failed"
  step "clang build"
  { cmake --preset clang >/dev/null && "${idle[@]}" cmake --build --preset clang -j "$jobs"; } ||
    echo "clang build" >>"$beside_failed"
  step "fuzz build"
  "${idle[@]}" scripts/fuzz.sh --build || echo "fuzz build" >>"$beside_failed"
  step "package"
  if [[ -s $beside_failed ]] && grep -qx "package build" "$beside_failed"; then
    echo "skipped: the package did not build"
  else
    scripts/package.sh --test || echo "package" >>"$beside_failed"
  fi
  step "fuzz"
  "${idle[@]}" scripts/fuzz.sh 5 || echo "fuzz" >>"$beside_failed"
  step "done beside the tests"
) >"$beside_log" 2>&1 &
beside=$!

presets=(sanitize)
if ((release_tests)); then
  presets=(release sanitize)
  step "release build"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs" || failed+=("release build")
fi
for preset in "${presets[@]}"; do
  [[ " ${failed[*]} " == *" $preset build "* ]] && continue
  step "$preset tests"
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "build/$preset/ctest.log" ||
    failed+=("$preset tests")
  # "100% tests passed, 0 tests failed out of 736"
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "build/$preset/ctest.log" | tail -n1 || true)
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    ((failed_tests += BASH_REMATCH[1], passed_tests += BASH_REMATCH[2] - BASH_REMATCH[1])) || true
  fi
done

step "the builds and the fuzz targets beside the tests"
wait "$beside" || true
cat "$beside_log"
[[ -s $beside_failed ]] && mapfile -t -O "${#failed[@]}" failed <"$beside_failed"

if ((${#failed[@]} == 0)); then
  step "all passed"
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
step "FAILED: ${failed[*]}"
echo "tests: $passed_tests passed, $failed_tests failed"
exit 1
