#!/usr/bin/env bash
# Figures of the built-in synthesizer. Anyone can run it:
#   scripts/synth-bench.sh
# - Google Benchmarks: a message with the GS state against FluidSynth
#   alone, opening the synthesizer, rendering ten seconds of notes;
# - the fluidsynth program rendering the same notes (-F) for comparison;
# - start-up to exit with the synthesizer on an audio device: a dummy JACK
#   server of our own behind ALSA's jack plugin stands in for a sound card
#   (headless, and in the window under Xvfb, where the run ends after the
#   first drawn screen); wall time, CPU time and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
cmake --preset release >/dev/null
cmake --build --preset release --target tavlo tavlo_bench >/dev/null
tavlo=$PWD/build/release/src/tavlo
gm=/usr/share/sounds/sf2/FluidR3_GM.sf2
gs=/usr/share/sounds/sf2/FluidR3_GS.sf2

work=$(mktemp -d)
jack_pid=""
xvfb_pid=""
cleanUp() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  if [ -n "$jack_pid" ]; then
    kill -INT "$jack_pid" 2>/dev/null
    wait "$jack_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanUp EXIT

# Runs a command N times; prints the median wall time, CPU time (user +
# system) and the largest peak resident size.
measure() {
  python3 - "$@" <<'PY'
import os, resource, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
walls, cpus, peak = [], [], 0
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    walls.append(time.monotonic() - start)
    cpus.append(usage.ru_utime + usage.ru_stime)
    peak = max(peak, usage.ru_maxrss)
walls.sort(); cpus.sort()
print(f"median {walls[runs // 2] * 1000:.0f} ms wall, {cpus[runs // 2] * 1000:.0f} ms CPU, "
      f"peak {peak / 1024:.0f} MB ({runs} runs)")
PY
}

echo "== Google Benchmark"
build/release/bench/tavlo_bench --benchmark_filter='Synth|GsState|FluidSynthAlone' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E "median|^Benchmark|^---" || true

echo "== fluidsynth -F, the same ten seconds of notes (and none: its fixed cost)"
python3 bench/synth-notes.py "$work/notes.mid"
python3 bench/synth-notes.py "$work/none.mid" 0
for options in "" "-o synth.dynamic-sample-loading=1"; do
  for song in notes none; do
    printf '%-5s %-36s ' "$song" "${options:-(static samples)}"
    # shellcheck disable=SC2086
    measure 5 fluidsynth -ni -q $options -r 44100 -F "$work/out.wav" "$gm" "$gs" "$work/$song.mid"
  done
done

echo "== Start-up to exit with the synthesizer on ALSA's jack plugin to a dummy JACK server"
export JACK_DEFAULT_SERVER="tavlo_bench_$$"
jackd --no-realtime -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
mkdir -p "$work/home"
cat >"$work/home/.asoundrc" <<'ASOUND'
pcm.!default {
  type plug
  slave.pcm "jackout"
}
pcm.jackout {
  type jack
  playback_ports { 0 system:playback_1 1 system:playback_2 }
}
ASOUND
export HOME="$work/home"
printf 'headless, quit at once:           '
measure 11 "$tavlo" --headless --mpu=none --serial=none --sb=synth --keys S-HOME
. scripts/lib/xvfb.sh
start_xvfb "$work"
xvfb_pid=$xvfb_pid
printf 'window, first screen then quit:   '
measure 11 "$tavlo" --mpu=none --serial=none --keys S-HOME
printf 'window, a note for 1.5 s, quit:   '
measure 3 "$tavlo" --mpu=none --serial=none --keys "5 WAIT:1500 S-HOME"
