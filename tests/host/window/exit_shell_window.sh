#!/bin/bash
# The editor's ways out, in its window under Xvfb, each compared with the
# headless screenshot of the same steps:
#   - the close button (WM_DELETE_WINDOW) shows the End confirmation;
#   - SHIFT+f.10 and "echo hello" typed into the window show the command
#     processor's output, and "exit" then a fresh main screen.
#
#   exit_shell_window.sh CLOSE_WINDOW TAVLO
#
# Exit status 0 when every picture matches, 1 when not, 77 (skipped) without
# Xvfb or the X tools.
set -u
close=$(realpath "$1")
tavlo=$(realpath "$2")
here=$(realpath "$(dirname "$0")")
export SHELL=/bin/sh
outputs=(--mpu=none --serial=none --sb=log:/dev/null)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && cp "$work"/*.png "$KEEP"/ 2>/dev/null; rm -rf "$work"' EXIT
cp "$here/../../../data/tavlo.ini" "$work/"
cd "$work" || exit 1

reference() {
  "$tavlo" --headless "--screenshot=$1" "${outputs[@]}" --keys "$2" >/dev/null 2>&1
}
capture() {
  "$here/window_capture.sh" ${KEEP:+--keep "$KEEP"} "$@" -- "$tavlo" "${outputs[@]}" 2>&1
  status=$?
  [ "$status" -eq 77 ] && exit 77
  return $status
}

failed=0
reference close.png "CLOSE" || exit 1
echo "== the close button" >&2
capture --reference close.png --run "$close \$window" --end "y Escape" || failed=1

typeHello='sleep 1; xdotool type --delay 30 "echo hello"; xdotool key Return; sleep 0.5'
echo "== the shell" >&2
reference hello.png 'S-F10 WAIT:5 "echo hello" RET WAIT:5' || exit 1
capture --reference hello.png --send "shift+F10" --run "$typeHello" \
  --end "e x i t Return F10 y Escape" || failed=1

echo "== exit from the shell" >&2
reference back.png 'S-F10 WAIT:5 "echo hello" RET WAIT:5 "exit" RET' || exit 1
capture --reference back.png --send "shift+F10" \
  --run "$typeHello; xdotool type --delay 30 exit; xdotool key Return; sleep 0.5" \
  --end "F10 y Escape" || failed=1
exit $failed
