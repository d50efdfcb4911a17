#!/usr/bin/env bash
# Measures kebri over a private JACK server with the dummy driver at 48 kHz,
# each figure side by side with the minimal frame-counting JACK player
# (bench/player/MinimalPlayer.cpp), the limit:
#   - start: from the command to a playing player, with a 10k-event song;
#   - load: time and peak memory of a 5M-event song (and of a sequencer song
#     whose loops unfold to 1.6M events), against what the loaded song keeps;
#   - per period size, both playing the dense song (16 channels of 32nd notes
#     at 200 bpm) side by side for a while, with one forced xrun (a client
#     that takes a cycle and a half once, 10 s in): each note's frame against
#     its ideal frame (the song's time counted from the player's first note),
#     p50, p99 and the largest error, and for each error above one frame its
#     cause; the player's CPU; the round trip of a service call.
#
#   scripts/bench-player.sh                 periods 64 and 256, 60 s each
#   PERIODS="1024" SECONDS_EACH=30 scripts/bench-player.sh
#   KEBRI=/other/build/src/kebri scripts/bench-player.sh   another kebri
#   KEEP=DIR scripts/bench-player.sh        keeps each period's recordings and
#                                           logs in DIR/PERIOD/
#   SONG=gsdense scripts/bench-player.sh    the dense song with GS changes each step
set -euo pipefail
cd "$(dirname "$0")/.."
periods=${PERIODS:-64 256}
seconds=${SECONDS_EACH:-60}
song=${SONG:-dense}
rate=48000
cmake --preset release >/dev/null
cmake --build --preset release --target kebri kebri_songs player_call minimal_player song_load \
  bench_song jack_probe >/dev/null
kebri=${KEBRI:-build/release/src/kebri}
bench=build/release/bench
call=build/release/tests/player_call

work=$(mktemp -d "${TMPDIR:-/tmp}/kebri-bench.XXXXXX")
export JACK_DEFAULT_SERVER="kebri_bench_$$" KEBRI_SEGMENT="/kebri-bench-$$"
jack_server_pid=""
clients=()
. scripts/lib/jack.sh
# The players first, then the other clients, then the server.
cleanUp() {
  "$kebri" --stop >/dev/null 2>&1 || true
  rm -f "/dev/shm$KEBRI_SEGMENT.lock"
  for pid in "${clients[@]}"; do jack_stop "$pid"; done
  clients=()
  [ -z "$jack_server_pid" ] || jack_stop "$jack_server_pid"
  jack_server_pid=""
}
trap 'cleanUp; rm -rf "$work"' EXIT
build/release/tests/kebri_songs "$work"
"$bench/bench_song" 10000 16 "$work/10k.mid"
"$bench/bench_song" 5000000 16 "$work/5m.mid"
"$bench/bench_song" --g36 1600000 16 "$work/1m6.g36"

# Ticks of CPU time (user + system) of a process.
cpuTicks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# Starts a recorder NAME (its log $work/NAME.log) and waits for its port.
record() {
  "$bench/jack_probe" record "$1" >"$work/$1.log" 2>&1 &
  clients+=($!)
  jack_wait_for "jack_lsp 2>/dev/null | grep -qx '$1:in'"
}

echo "== Start with a 10k-event song, to a JACK port (21 runs each, median and fastest)"
jack_start_server "$rate" 256 "$work/jackd.log"
record start_rec
python3 - "$kebri" "$bench/minimal_player" "$work/10k.mid" start_rec:in <<'PY'
import statistics, subprocess, sys, time
kebri, minimal, song, port = sys.argv[1:]
def kebri_start():
    subprocess.run([kebri, "--stop"], stderr=subprocess.DEVNULL)
    start = time.perf_counter_ns()
    subprocess.run([kebri, song, "--out=jack:" + port], check=True)
    return (time.perf_counter_ns() - start) / 1e6
def minimal_start():
    start = time.perf_counter_ns()
    player = subprocess.Popen([minimal, song, port], stdout=subprocess.PIPE, text=True)
    line = player.stdout.readline()
    took = (time.perf_counter_ns() - start) / 1e6
    player.send_signal(2)
    player.wait()
    if line != "playing\n":
        sys.exit("the minimal player did not start")
    return took
figures = {}
for name, run in (("kebri", kebri_start), ("minimal player", minimal_start)):
    times = sorted(run() for _ in range(21))
    figures[name] = statistics.median(times)
    print(f"{name:15} median {figures[name]:.2f} ms, fastest {times[0]:.2f} ms")
subprocess.run([kebri, "--stop"])
print(f"kebri / minimal player: {figures['kebri'] / figures['minimal player']:.2f}")
PY
cleanUp

echo "== Load of a 5M-event song (peak: the growth of the largest resident memory)"
echo "kebri:          $("$bench/song_load" "$work/5m.mid")"
echo "minimal player: $("$bench/minimal_player" --load "$work/5m.mid")"
echo "kebri, a G36 song unfolding to 1.6M events: $("$bench/song_load" "$work/1m6.g36")"

for period in $periods; do
  echo "== Period $period frames ($(awk -v p="$period" -v r=$rate 'BEGIN { printf "%.2f", 1000 * p / r }') ms), ${seconds} s, one forced xrun 10 s in"
  jack_start_server "$rate" "$period" "$work/jackd.log"
  record kebri_rec
  record minimal_rec
  "$bench/jack_probe" block blocker 10 >"$work/blocker.log" 2>&1 &
  clients+=($!)
  "$kebri" "$work/$song.mid" "--out=jack:kebri_rec:in"
  player=$(pgrep -n -f "^$kebri $work/$song.mid")
  "$bench/minimal_player" "$work/$song.mid" minimal_rec:in >"$work/minimal.log" &
  minimal=$!
  clients=("$minimal" "${clients[@]}")
  sleep 1
  startTicks=($(cpuTicks "$player") $(cpuTicks "$minimal"))
  startTime=$(date +%s%N)
  sleep "$((seconds - 1))"
  endTicks=($(cpuTicks "$player") $(cpuTicks "$minimal"))
  endTime=$(date +%s%N)
  roundTrips=$("$call" --round-trips 20000)
  # The recorders end first: what the players send as they stop is no note
  # of the song.
  for pid in "${clients[@]:1}"; do jack_stop "$pid"; done
  clients=("$minimal")
  cleanUp
  for who in kebri minimal; do
    python3 - "$work/${who}_rec.log" "$work/blocker.log" "$period" "$rate" "$who" <<'PY'
import statistics, sys
log, blocker, period, rate, who = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
# Each step of the dense song is 1800 frames: its 16 note-ons at the step,
# its note-offs 900 frames later. A note's offset is its frame's distance
# from the step grid counted from the first note-on; its error is that
# offset against the median offset (the player's constant latency).
notes, jumps, xruns = [], [], []
for line in open(log):
    words = line.split()
    if words[0] == "jump":
        jumps.append((int(words[1]), int(words[2])))
    elif words[0] == "xrun":
        xruns.append(int(words[1]))
    elif len(words) >= 3 and words[2][0] in "89":
        notes.append((int(words[0]), int(words[1].rstrip(":")), words[2][0] == "8"))
blocked = [int(l.split()[1]) for l in open(blocker) if l.startswith("blocked")]
if not notes:
    sys.exit(f"{who}: no notes received")
first = next(frame for frame, _, off in notes if not off)
offsets = []
for frame, _, off in notes:
    d = frame - first - (900 if off else 0)
    offsets.append(d - 1800 * round(d / 1800))
latency = statistics.median(offsets)
# Off the latency, within half a step either way.
offsets = [(o - latency + 900) % 1800 - 900 for o in offsets]
latency = 0
errors = sorted(abs(o) for o in offsets)
ms = 1000 / rate
def cause(frame, offset):
    for at, size in jumps:
        if at - period <= frame <= at + period:
            return f"the server skipped {size} frames at frame {at} (its cycle came late)"
    for at in xruns + blocked:
        if 0 <= frame - at <= 2 * period:
            return f"a cycle late after the xrun at frame {at}"
    if offset == 0:
        return "it came after its frame had passed and went at the first frame of the next cycle"
    return "none found: not at a cycle's start, no xrun or skip near"
name = "kebri" if who == "kebri" else "minimal player"
print(f"{name:15} timing error over {len(notes)} notes: p50 {errors[len(errors) // 2] * ms:.3f} ms, "
      f"p99 {errors[int(len(errors) * 0.99)] * ms:.3f} ms, largest {errors[-1] * ms:.3f} ms "
      f"({errors[-1]:.0f} frames)")
off = {}
for o, (frame, offset, _) in zip(offsets, notes):
    if abs(o - latency) > 1:
        error, _, count = off.get(frame, (abs(o - latency), offset, 0))
        off[frame] = (error, offset, count + 1)
print(f"{'':15} notes off their frame by more than one frame: {sum(c for _, _, c in off.values())}")
for frame, (error, offset, count) in sorted(off.items(), key=lambda i: -i[1][0])[:5]:
    print(f"{'':17}{error:.0f} frames, {count} notes at frame {frame}: {cause(frame, offset)}")
PY
  done
  if [ -n "${KEEP:-}" ]; then
    mkdir -p "$KEEP/$period"
    cp "$work"/*.log "$KEEP/$period/"
  fi
  echo "forced xrun at frame $(awk '/^blocked/ { print $2 }' "$work/blocker.log"); xruns reported by the JACK server: $(grep -c XRun "$work/jackd.log" || true)"
  for i in 0 1; do
    awk -v t=$((endTicks[i] - startTicks[i])) -v hz="$(getconf CLK_TCK)" -v ns=$((endTime - startTime)) \
      -v who="$([ $i -eq 0 ] && echo kebri || echo "minimal player")" \
      'BEGIN { printf "%-15s CPU: %.2f%% of one core\n", who, 100 * (t / hz) / (ns / 1e9) }'
  done
  echo "service $roundTrips"
done
