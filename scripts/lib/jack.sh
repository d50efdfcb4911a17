# Shell functions for a private JACK server with the dummy driver (sourced
# by the JACK end-to-end tests and the player's bench). The caller exports a
# unique JACK_DEFAULT_SERVER first: several of these run on one machine.

# Stops a process the caller started: SIGINT lets a JACK client leave the
# graph cleanly (after SIGTERM the server waits seconds for it); SIGTERM
# follows if it is still there after five seconds.
jack_stop() {
  kill -INT "$1" 2>/dev/null || return 0
  jack_tries=0
  while kill -0 "$1" 2>/dev/null && [ "$jack_tries" -lt 50 ]; do
    jack_tries=$((jack_tries + 1))
    sleep 0.1
  done
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  return 0
}

# Polls a shell condition ten times a second, for up to $2 tenths (100:
# ten seconds, as a loaded machine starts JACK slowly).
jack_wait_for() {
  jack_tries=0
  until eval "$1"; do
    jack_tries=$((jack_tries + 1))
    [ "$jack_tries" -gt "${2:-100}" ] && return 1
    sleep 0.1
  done
}

# Starts the server (rate $1, period $2, log $3) without real-time
# scheduling; jack_server_pid names it. Fails when it does not come up.
jack_start_server() {
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r "$1" -p "$2" >"$3" 2>&1 &
  jack_server_pid=$!
  jack_wait_for 'jack_lsp >/dev/null 2>&1'
}

# Ends the script with status 77 (skipped) unless every tool named is there.
jack_require() {
  for jack_tool in "$@"; do
    command -v "$jack_tool" >/dev/null 2>&1 || { echo "skipped: $jack_tool is not installed" >&2; exit 77; }
  done
}

# Ends the script with status 1 after "FAILED: $1" and the last lines of
# each log "$work/NAME.log" that the further arguments name (or, without
# them, that jack_logs names).
jack_fail() {
  echo "FAILED: $1" >&2
  shift
  [ $# -eq 0 ] && set -- ${jack_logs:-}
  for jack_log in "$@"; do
    [ -s "$work/$jack_log.log" ] && { echo "--- $jack_log:" >&2; tail -n 60 "$work/$jack_log.log" >&2; }
  done
  exit 1
}
