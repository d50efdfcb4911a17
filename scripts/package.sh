#!/usr/bin/env bash
# Builds the Debian package build/package/tavlo_VERSION_ARCH.deb: the
# programs optimised as a plain Release build is (-O3), with warnings as
# errors, for /usr, packed by CPack.
#   scripts/package.sh          build the package
#   scripts/package.sh --test   and install it, run it and remove it again
set -euo pipefail
cd "$(dirname "$0")/.."
test=0
[[ "${1:-}" == "--test" ]] && test=1
scripts/deps.sh
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTAVLO_WERROR=ON -DTAVLO_TESTS=OFF -DTAVLO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/tavlo_*.deb
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log"; exit 1; }
package=$(ls "$build"/tavlo_*.deb)
echo "$package"
((test)) || exit 0
exec tests/install/package_test.sh "$package"
