# Sourced by the JACK end-to-end scripts (POSIX sh).
#
# jack_stop PID: stops a process the script started. SIGINT lets JACK
# clients leave the graph cleanly (after SIGTERM the server waits seconds for
# them); SIGTERM follows if it is still there after five seconds.
jack_stop() {
  kill -INT "$1" 2>/dev/null || return 0
  tries=0
  while kill -0 "$1" 2>/dev/null && [ "$tries" -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  kill -TERM "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# jack_wait_for CONDITION: polls a shell condition for up to ten seconds (a
# loaded machine starts JACK slowly).
jack_wait_for() {
  tries=0
  until eval "$1"; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && return 1
    sleep 0.1
  done
}

# jack_fail_logs WORK LOG...: prints the named logs of WORK (their last
# lines) to standard error.
jack_fail_logs() {
  dir=$1
  shift
  for log in "$@"; do
    [ -s "$dir/$log.log" ] && { echo "--- $log:" >&2; tail -n 30 "$dir/$log.log" >&2; }
  done
}
