#!/usr/bin/env bash
# Installs what is missing, builds TAVLO twice (release, and with
# AddressSanitizer + UBSan) and runs every test in both, then every fuzz
# target for 30 s. The window and JACK tests start their own Xvfb and jackd.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=$(nproc)
status=0
echo "=== clang-format"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror || status=1
for preset in release sanitize; do
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
echo "=== fuzz"
scripts/fuzz.sh 30 || status=1
exit $status
