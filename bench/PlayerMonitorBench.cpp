// The first (asking) pass of a key-wait cycle of the player monitor beside a running kebri (found
// through KEBRI_SEGMENT or the user's segment; skipped without one), on the Part2 screen's program
// column. Each pass is timed on its own: the counters give the wall time's median and 99th
// percentile, and the same of the editor's own processor time (what the pass costs beyond waiting
// for the player).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "MonitorRig.h"
#include "Percentiles.h"
#include "midi/ResidentPlayer.h"

namespace {

using namespace tavlo;

double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void BM_PlayerMonitorPass(benchmark::State& state) {
  bench::MonitorRig rig(std::nullopt, 12, 4);  // Part2's program column
  if (!rig.link.Resident()) {
    state.SkipWithError("no kebri is running");
    return;
  }
  int barFlag = 1;
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    // The first pass of a key-wait cycle: the player's answers are due again.
    rig.machine.DelayMicroseconds(midi::ResidentPlayer::kAnswerMicroseconds);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadNanoseconds();
    rig.monitor.Pass(barFlag);
    cpu.push_back(ThreadNanoseconds() - cpuStart);
    wall.push_back(
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  ReportPercentiles(state, wall, "wall_", "_us", 1000);
  ReportPercentiles(state, cpu, "cpu_", "_us", 1000);
}
BENCHMARK(BM_PlayerMonitorPass)->Iterations(5000);

}  // namespace
