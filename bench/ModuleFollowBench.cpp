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

// 32nd notes at 200 bpm: each step part (step % 16)'s cutoff and pan.
player::Song GsSong() {
  player::Song song;
  song.ticksPerQuarter = 480;
  song.title = "GS";
  song.tempos.push_back({0, 300000});
  for (uint32_t step = 0; step < 3200; ++step) {
    const auto part = static_cast<uint8_t>(step % 16);
    const auto block = static_cast<uint8_t>(0x10 | gs::GsBlockOfPart(part));
    const auto value = static_cast<uint8_t>(14 + step % 100);
    const auto sum = static_cast<uint8_t>(0x40 + block + 0x32 + value);
    const std::vector<uint8_t> exclusive{
        0xF0, 0x41,  0x10, 0x42,  0x12,
        0x40, block, 0x32, value, static_cast<uint8_t>((0x80 - (sum & 0x7F)) & 0x7F),
        0xF7};
    const auto add = [&](player::SongEventKind kind, const std::vector<uint8_t>& bytes) {
      song.events.push_back({60 * step, player::SongPort::A, kind,
                             static_cast<uint32_t>(song.bytes.size()),
                             static_cast<uint32_t>(bytes.size())});
      song.bytes.insert(song.bytes.end(), bytes.begin(), bytes.end());
    };
    add(player::SongEventKind::Exclusive, exclusive);
    add(player::SongEventKind::Message,
        {static_cast<uint8_t>(0xB0 | part), 0x0A, static_cast<uint8_t>(step % 128)});
  }
  song.endTick = 60 * 3200;
  return song;
}

void BM_ModuleFollowBesidePlayer(benchmark::State& state) {
  const std::string name = "/tavlo-follow-bench-" + std::to_string(::getpid());
  std::string reason;
  auto segment = host::PlayerSegment::Create(name, reason);
  if (!segment) {
    state.SkipWithError(reason.c_str());
    return;
  }
  const player::Song song = GsSong();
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
