#!/usr/bin/env bash
# The keyboard's figures: the instrument's share of a key-wait pass (Google
# Benchmark), a key press in the window (Xvfb) to the MIDI message at a JACK
# port, and a MIDI keyboard's note to the editor's forwarded note at a JACK
# port. Each JACK server is private (dummy driver, 64-frame period at 48 kHz).
#   scripts/bench-keys.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-200}
scripts/deps.sh --test
cmake --preset release >/dev/null
cmake --build --preset release --target tavlo tavlo_bench key_latency jack_keyboard >/dev/null
build=build/release
tavlo=$PWD/$build/src/tavlo

echo "== Google Benchmark: the keyboard instrument in one pass"
$build/bench/tavlo_bench --benchmark_filter='PlayKeyboard|ScanKeyMatrix|MidiInputQueue' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  2>/dev/null | grep -E "_median" || true

echo "== Key press in the window to the note at a JACK port ($rounds presses and releases)"
work=$(mktemp -d)
export JACK_DEFAULT_SERVER="tavlo_bench_$$"
pids=()
stopAll() {
  # The clients first, then the server, then X.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -INT "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stopAll EXIT
. scripts/lib/xvfb.sh
start_xvfb "$work"
xvfb=$xvfb_pid
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 >"$work/jackd.log" 2>&1 &
jack=$!
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
listener="tavlo_latency_$$"
cp data/tavlo.ini "$work/"
"$build/tests/key_latency" "$listener" "$work/window" "$rounds" >"$work/latency.log" 2>&1 &
measure=$!
for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -qx "$listener:in" && break; sleep 0.1; done
(cd "$work" && exec "$tavlo" "--mpu=jack:$listener:in" --serial=none --sb=none /N) >"$work/tavlo.log" 2>&1 &
editor=$!
pids=("$xvfb" "$jack" "$editor" "$measure")
# The title names the output and is UTF-8, which xdotool cannot match by name.
timeout 20 xdotool search --sync --onlyvisible --pid "$editor" | head -n1 >"$work/window.new"
mv "$work/window.new" "$work/window"
wait "$measure" || echo "(some messages were lost)"
cat "$work/latency.log"
kill -INT "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
pids=("$xvfb" "$jack")

echo "== MIDI keyboard note to the forwarded note at a JACK port ($rounds notes on and off)"
JACK_PERIOD=64 tests/host/jack_keyboard_e2e.sh "$build/tests/jack_keyboard" "$tavlo" "$rounds" |
  grep '^latency' || echo "(failed)"
