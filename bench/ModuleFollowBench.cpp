// The editor following the module's memory beside a player in this process:
// a real Playback plays a song that sets a part's cutoff by exclusive and a
// pan every 37.5 ms (publishing them in a segment of its own), and the real
// PlayerMonitor runs its passes on the Part1 screen at the editor's 60 a
// second. Counters: the pass's wall time (p50, p99), and the delay from the
// player's send of a change to the end of the pass that drew it (p50, p99).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "MonitorRig.h"
#include "Percentiles.h"
#include "PlayerSong.h"
#include "host/GsMemoryArea.h"
#include "midi/ResidentPlayer.h"
#include "player/Playback.h"
#include "player/PlayerTables.h"

namespace {

using namespace tavlo;
using Clock = std::chrono::steady_clock;

// Takes the time of each exclusive the player sends.
class StampingOutput final : public player::PortOutput {
 public:
  explicit StampingOutput(std::atomic<int64_t>& sent) : sent_(sent) {}
  host::outputs::OutputStatus Send(std::span<const uint8_t> message, Clock::time_point) override {
    if (!message.empty() && message[0] == 0xF0)
      sent_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    return host::outputs::OutputStatus::Ok();
  }

 private:
  std::atomic<int64_t>& sent_;
};

void BM_ModuleFollowBesidePlayer(benchmark::State& state) {
  const std::string name = "/tavlo-follow-bench-" + std::to_string(::getpid());
  std::string reason;
  auto segment = host::PlayerSegment::Create(name, reason);
  if (!segment) {
    state.SkipWithError(reason.c_str());
    return;
  }
  const player::Song song = bench::GsSong();
  player::PlayerTables(*segment).Set(song, "/bench/gs.mid");
  std::atomic<int64_t> sent{0};
  std::array<std::unique_ptr<player::PortOutput>, 2> outputs{std::make_unique<StampingOutput>(sent),
                                                             nullptr};
  player::Playback playback(song, *segment, std::move(outputs));
  playback.Start();
  segment->Publish();

  bench::MonitorRig rig(name, 1, 3);  // Part1: the cutoffs show
  int barFlag = 1;
  std::vector<double> wall, delay;
  const host::GsMemoryArea area(*segment);
  uint32_t seen = area.ChangeCount();
  auto next = Clock::now();
  for (auto _ : state) {
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
    rig.machine.DelayMicroseconds(midi::ResidentPlayer::kAnswerMicroseconds);
    const auto start = Clock::now();
    rig.monitor.Pass(barFlag);
    const auto end = Clock::now();
    wall.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    const uint32_t now = area.ChangeCount();
    if (now != seen) {
      seen = now;
      const Clock::time_point at{Clock::duration(sent.load(std::memory_order_acquire))};
      delay.push_back(std::chrono::duration<double, std::nano>(end - at).count());
    }
  }
  playback.Stop();
  segment->Withdraw();
  host::PlayerSegment::Remove(name);
  ::unlink(host::PlayerSegment::LockPathOf(name).c_str());
  ReportPercentiles(state, wall, "pass_", "_us", 1000);
  ReportPercentiles(state, delay, "publish_to_screen_", "_us", 1000);
}
BENCHMARK(BM_ModuleFollowBesidePlayer)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace
