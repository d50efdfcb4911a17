#!/bin/bash
# Runs a program in a window under Xvfb and checks that the window shows
# exactly the pixels of the same program's headless screenshot.
#
#   window_capture.sh [options] [--] COMMAND [ARGS...]
#
#   --reference PNG   compare with this picture instead of making one by
#                     running COMMAND --headless --screenshot=FILE ARGS...
#   --send "KEYS"     xdotool key names to type into the window first
#   --run "COMMANDS"  shell commands run after that, with $window the
#                     window's id (pauses, xdotool type, a close request)
#   --end "KEYS"      keys that end the program after the capture (else it
#                     gets SIGTERM); it must then exit with status 0
#   --name TITLE      window title to look for (default: the program's window,
#                     found by its process)
#   --keep DIR        keep the captures and the difference picture in DIR
#   --timeout S       how long the window may take to show it (default 20)
#
# Exit status 0 when the pictures match, 1 when not, 77 (skipped) without
# Xvfb or the X tools.
set -u

reference=""
send=""
run=""
end=""
title=""
keep=""
timeout=20
while [ $# -gt 0 ]; do
  case "$1" in
    --reference) reference="$2"; shift 2 ;;
    --send) send="$2"; shift 2 ;;
    --run) run="$2"; shift 2 ;;
    --end) end="$2"; shift 2 ;;
    --name) title="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  sed -n '2,20p' "$0" >&2
  exit 64
fi

for tool in Xvfb xdotool import compare identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_capture: $tool is not installed; skipped" >&2
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp "$work"/*.png "$keep"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$reference" ]; then
  reference="$work/reference.png"
  if ! "$1" --headless --screenshot="$reference" "${@:2}" >"$work/headless.log" 2>&1; then
    echo "window_capture: the headless run failed:" >&2
    cat "$work/headless.log" >&2
    exit 1
  fi
fi
if [ ! -s "$reference" ]; then
  echo "window_capture: no reference picture $reference" >&2
  exit 1
fi

. "$(dirname "$0")/../../../scripts/lib/xvfb.sh"
start_xvfb "$work" || exit 1

"$@" >"$work/program.log" 2>&1 &
program_pid=$!

# xdotool matches names only in the legacy encoding, which the editor's
# title ("TAVLO — …") is not in: its window is found by its process.
if [ -n "$title" ]; then
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1)
else
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program_pid" 2>/dev/null | head -n1)
fi
if [ -z "$window" ]; then
  echo "window_capture: no window ${title:+named $title }appeared" >&2
  cat "$work/program.log" >&2
  exit 1
fi
xdotool windowfocus --sync "$window" 2>/dev/null
if [ -n "$send" ]; then
  # shellcheck disable=SC2086  # one word per key
  xdotool key --delay 30 $send
fi
if [ -n "$run" ]; then
  eval "$run"
fi

# The program may still be starting or drawing: capture until the window
# shows the reference, or until the time is up.
size=""
want=$(identify -format '%wx%h' "$reference")
capture="$work/capture.png"
difference="none"
deadline=$((SECONDS + timeout))
while :; do
  sleep 0.25
  if import -window "$window" "png24:$capture" 2>>"$work/import.log"; then
    size=$(identify -format '%wx%h' "$capture")
    if [ "$size" = "$want" ]; then
      difference=$(compare -metric AE "$reference" "$capture" "$work/difference.png" 2>&1 >/dev/null)
      difference=${difference%% *}
      [ "$difference" = "0" ] && break
    fi
  fi
  [ "$SECONDS" -ge "$deadline" ] && break
done

status=0
if [ "$difference" = "0" ]; then
  echo "window_capture: the window shows the headless screen exactly ($size)"
elif [ "$size" != "$want" ]; then
  echo "window_capture: the window is ${size:-not captured}, the screenshot $want" >&2
  status=1
else
  echo "window_capture: after ${timeout} s, $difference pixels still differ from the headless screen" >&2
  status=1
fi

if [ -n "$end" ]; then
  # shellcheck disable=SC2086
  xdotool key --delay 30 $end
  for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    echo "window_capture: the program did not end on $end:" >&2
    cat "$work/program.log" >&2
    status=1
  else
    wait "$program_pid"
    program_status=$?
    program_pid=""
    if [ "$program_status" -ne 0 ]; then
      echo "window_capture: the program ended with status $program_status:" >&2
      cat "$work/program.log" >&2
      status=1
    fi
  fi
fi
exit $status
