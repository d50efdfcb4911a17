#!/usr/bin/env bash
# Installs what is missing, builds TAVLO and opens it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tavlo
exec build/release/src/tavlo "$@"
