#!/usr/bin/env bash
# Installs what is missing, builds the editor and its player, and opens the
# editor in a window. build/release/src/kebri is the player.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tavlo kebri
exec build/release/src/tavlo "$@"
