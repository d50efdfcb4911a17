# Sourced by the scripts that need an X server: start_xvfb DIR starts Xvfb on
# a display it picks itself, sets DISPLAY and xvfb_pid, and returns 1 (with
# Xvfb's log on stderr) when it does not come up. DIR receives its files.
start_xvfb() {
  local dir=$1
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$dir/display")"
}
