#!/usr/bin/env bash
# Measures a whole Read against the test module over a private JACK server
# with the dummy driver: the module answers each request DELAY ms after it
# came (20 by default), as fast as JACK carries it or (WIRE=1) no faster
# than a MIDI cable would. From the module's log, at JACK's frame clock:
#   - the time from the first request to the end of the last answer;
#   - the bytes of the requests and the answers, and the time a MIDI cable
#     (31250 baud, 320 us a byte) needs for them;
#   - the ratio of the two: what the pacing and the waiting cost.
#
#   scripts/bench-readback.sh            DELAY=20 WIRE=0, three reads
#   DELAY=5 WIRE=1 ROUNDS=5 scripts/bench-readback.sh
set -euo pipefail
cd "$(dirname "$0")/.."
delay=${DELAY:-20}
rounds=${ROUNDS:-3}
wire=()
[ "${WIRE:-0}" = 1 ] && wire=(--wire)
cmake --preset release >/dev/null
cmake --build --preset release -j 6 --target tavlo test_module >/dev/null
tavlo=$PWD/build/release/src/tavlo
module=$PWD/build/release/tests/test_module

work=$(mktemp -d "${TMPDIR:-/tmp}/readback-bench.XXXXXX")
export JACK_DEFAULT_SERVER="readback_bench_$$"
name="readback_bench_module_$$"
jack_server_pid=""
modulePid=""
. scripts/lib/jack.sh
cleanUp() {
  [ -z "$modulePid" ] || jack_stop "$modulePid"
  [ -z "$jack_server_pid" ] || jack_stop "$jack_server_pid"
  rm -rf "$work"
}
trap cleanUp EXIT
jack_start_server 48000 256 "$work/jackd.log" || { echo "the JACK server did not start" >&2; exit 1; }
cp data/tavlo.ini "$work/"

for round in $(seq "$rounds"); do
  "$module" "$name" --delay="$delay" "${wire[@]}" >"$work/module.log" 2>&1 &
  modulePid=$!
  jack_wait_for 'grep -q "^ready" "$work/module.log"'
  (cd "$work" && "$tavlo" --headless --real-time /N "--mpu=jack:$name:in" \
    "--module-in=jack:$name:out" --dump-text="$work/screen.txt" --keys "S-F2") >/dev/null 2>&1
  sleep 0.2
  jack_stop "$modulePid"
  modulePid=""
  sed -n 25p "$work/screen.txt" | sed 's/^ */  /'
  # request ADDRESS(3) SIZE at FRAME answered N packets BYTES bytes until FRAME
  awk -v wireUs=320 '
    /^ready rate/ { rate = $3 }
    /^request / {
      frame = $7; if (first == "") first = frame
      requests++; bytes += 13 + $11; if ($14 > last) last = $14
    }
    END {
      total = (last - first) / rate * 1000
      cable = bytes * wireUs / 1000
      printf "  %d requests, %d bytes: read %.0f ms, MIDI wire time %.0f ms, ratio %.2f\n",
             requests, bytes, total, cable, total / cable
    }' "$work/module.log"
done
