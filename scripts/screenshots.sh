#!/usr/bin/env bash
# Renders the README's screenshots with the headless frontend.
set -euo pipefail
cd "$(dirname "$0")/.."
tavlo=${1:-build/release/src/tavlo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/tavlo.ini "$work/"
shot() { (cd "$work" && "$OLDPWD/$tavlo" --headless --mpu=none --keys "$2" --screenshot "$OLDPWD/docs/$1"); }
shot screen-all.png "DOWN DOWN DOWN ROLLUP"
shot screen-exclusive.png "F3 ROLLUP ROLLUP RIGHT RIGHT RIGHT ROLLDOWN ROLLDOWN ROLLDOWN DOWN"
shot screen-controller.png "F4 DOWN ROLLUP ROLLUP ROLLUP ROLLUP RIGHT RIGHT ROLLDOWN ROLLDOWN"
