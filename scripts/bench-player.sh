#!/usr/bin/env bash
# Measures kebri over a private JACK server with the dummy driver, while it
# plays the dense song (16 channels of 32nd notes at 200 bpm, two minutes):
#   - the timing error of each note against its ideal time, read at the JACK
#     frame clock by jack_midi_dump (p50, p99, the largest), per period size;
#   - the player's CPU while it plays (its user and system time over the
#     wall time, in percent of one core);
#   - the round trip of a service call, editor -> player -> editor.
#
#   scripts/bench-player.sh                 periods 256 and 1024, 120 s each
#   PERIODS="128" SECONDS_EACH=30 scripts/bench-player.sh
#   SONG=gsdense scripts/bench-player.sh    the dense song with GS changes each step
set -euo pipefail
cd "$(dirname "$0")/.."
periods=${PERIODS:-256 1024}
seconds=${SECONDS_EACH:-120}
song=${SONG:-dense}
rate=48000
cmake --preset release >/dev/null
cmake --build --preset release --target kebri kebri_songs player_call >/dev/null
kebri=build/release/src/kebri
songs=build/release/tests/kebri_songs
call=build/release/tests/player_call

work=$(mktemp -d "${TMPDIR:-/tmp}/kebri-bench.XXXXXX")
export JACK_DEFAULT_SERVER="kebri_bench_$$" KEBRI_SEGMENT="/kebri-bench-$$"
jack_server_pid=""
dumpPid=""
. scripts/lib/jack.sh
cleanUp() {
  "$kebri" --stop >/dev/null 2>&1 || true
  rm -f "/dev/shm$KEBRI_SEGMENT.lock"
  [ -z "$dumpPid" ] || jack_stop "$dumpPid"
  [ -z "$jack_server_pid" ] || jack_stop "$jack_server_pid"
  jack_server_pid=""
  dumpPid=""
}
trap 'cleanUp; rm -rf "$work"' EXIT
"$songs" "$work"

# Ticks of CPU time (user + system) of a process.
cpuTicks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

for period in $periods; do
  jack_start_server "$rate" "$period" "$work/jackd.log"
  jack_midi_dump -a "bench_dump_$$" >"$work/dump.log" 2>&1 &
  dumpPid=$!
  jack_wait_for 'jack_lsp 2>/dev/null | grep -q "bench_dump_$$:input"'

  "$kebri" "$work/$song.mid" "--out=jack:bench_dump_$$"
  player=$(pgrep -n -f "^$kebri $work/$song.mid" || true)
  sleep 1
  startTicks=$(cpuTicks "$player")
  startTime=$(date +%s%N)
  sleep "$seconds"
  endTicks=$(cpuTicks "$player")
  endTime=$(date +%s%N)
  roundTrips=$("$call" --round-trips 20000)
  cleanUp

  # Each step of the song is 37.5 ms (1800 frames at 48 kHz): its 16
  # note-ons at the step, its note-offs 18.75 ms later. An event's offset is
  # its frame's distance from its ideal frame. Its error is that offset
  # against the median offset of its 32 neighbours: the constant latency
  # drops out, and so do the one-period slips of the dummy driver's frame
  # counter at each xrun of a loaded machine (the server's, counted below),
  # while a late or early event of the player stands out.
  echo "== period $period frames ($(awk -v p="$period" -v r=$rate 'BEGIN { printf "%.2f", 1000 * p / r }') ms)"
  sed -n -e 's/^ *\([0-9][0-9]*\): \([89][0-9a-f]\) .*$/\1 \2/p' "$work/dump.log" |
    awk '
      NR == 1 { first = $1 }
      {
        d = $1 - first - (($2 ~ /^8/) ? 900 : 0)
        o = d - 1800 * int((d + (d >= 0 ? 900 : -900)) / 1800)
        # Unwrapped, so that slips that add up past half a step stay slips.
        if (NR > 1) { while (o - previous > 900) o -= 1800; while (o - previous < -900) o += 1800 }
        offset[NR] = previous = o
      }
      END {
        for (i = 1; i <= NR; i++) {
          n = 0
          for (j = i - 16; j <= i + 16; j++) {
            if (j < 1 || j > NR) continue
            v = offset[j]; k = n++
            while (k > 0 && window[k - 1] > v) { window[k] = window[k - 1]; k-- }
            window[k] = v
          }
          e = offset[i] - window[int(n / 2)]
          print e < 0 ? -e : e
        }
      }' | sort -n |
    awk -v rate=$rate '
      { a[NR] = $1 }
      END {
        if (NR == 0) { print "no events received"; exit 1 }
        ms = 1000 / rate
        printf "timing error over %d events: p50 %.3f ms, p99 %.3f ms, largest %.3f ms\n",
          NR, a[int(NR * 0.5) + 1] * ms, a[int(NR * 0.99) + 1] * ms, a[NR] * ms
      }'
  echo "xruns reported by the JACK server: $(grep -c XRun "$work/jackd.log" || true)"
  awk -v t=$((endTicks - startTicks)) -v hz="$(getconf CLK_TCK)" -v ns=$((endTime - startTime)) \
    'BEGIN { printf "player CPU: %.2f%% of one core\n", 100 * (t / hz) / (ns / 1e9) }'
  echo "service $roundTrips"
done
