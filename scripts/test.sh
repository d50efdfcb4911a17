#!/usr/bin/env bash
# Installs what is missing, builds TAVLO twice (release, and with
# AddressSanitizer + UBSan) and runs every test in both. The window and JACK
# tests start their own Xvfb and jackd.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=$(nproc)
status=0
echo "=== clang-format"
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror || status=1
for preset in release sanitize; do
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
if command -v clang++ >/dev/null; then
  echo "=== fuzz targets, 10 s each"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  for target in build/fuzz/tests/fuzz/*_fuzz; do
    "$target" -max_total_time=10 -print_final_stats=0 2>&1 | tail -n 1 || status=1
  done
fi
exit $status
