#!/bin/bash
# Ctrl+Z and Ctrl+Shift+Z in the window undo and redo as vf·1 and vf·2 do:
# after the same edits, the window typed at with them shows exactly the
# headless screen of the script that pressed vf·1 and vf·2 (the last key
# without SHIFT, whose release prints the menu line over row 25).
#
#   undo_keys_window.sh TAVLO [ARGS...]
set -u
program=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
edits="F4 RIGHT ROLLUP WAIT:1 ROLLUP DOWN ROLLUP"
if ! "$program" --headless --screenshot="$work/reference.png" "$@" "--keys=$edits VF1 VF1 VF2 VF1" \
  >"$work/headless.log" 2>&1; then
  echo "undo_keys_window: the headless run failed:" >&2
  cat "$work/headless.log" >&2
  exit 1
fi
"$(dirname "$0")/window_capture.sh" ${KEEP:+--keep "$KEEP"} --reference "$work/reference.png" \
  --run "sleep 1; xdotool key --delay 200 ctrl+z ctrl+z ctrl+shift+z ctrl+z" -- "$program" "$@" "--keys=$edits"
