#!/bin/bash
# The window driver typed at through the real keyboard path (xdotool into the
# SDL window) must show what its headless run shows for the same keys given
# as a key script: function keys with and without SHIFT, the editing keys,
# text, an Alt chord that must not type, and CAPS locked.
set -u
driver="$1"
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

script='a F1 S-F1 VF1 ROLLUP ROLLDOWN S-HOME HELP INS LEFT "Z;@_" TAB +CAPS'
keys='a F1 shift+F1 F11 Prior Next shift+Home End Insert Left Z semicolon at underscore alt+x Tab Caps_Lock'

"$driver" --headless --keys="$script" --screenshot="$work/reference.png" || exit 1
exec "$here/window_capture.sh" --reference "$work/reference.png" --send "$keys" --end Escape \
  -- "$driver"
