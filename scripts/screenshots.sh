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
shot screen-study.png 'F8 RIGHT "40 00 7F 00)00 F7" RET "90 3C 64" RET RIGHT "40 00 04 64)00 F7" UP UP'
shot screen-drums.png "S-F1 DOWN DOWN RIGHT ROLLDOWN ROLLDOWN ROLLDOWN"
shot screen-patch.png "S-F3 RIGHT DOWN ROLLUP"
shot screen-user.png "S-F4 DOWN DOWN ROLLUP"
