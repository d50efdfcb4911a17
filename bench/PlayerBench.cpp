// kebri's own costs per call and per event, in this process and without the
// player's thread: a service call (the version query an editor asks on its
// passes, with the look for the editor's table edits that comes before every
// call), and a song's part exclusives and pans played into an output that
// takes them (each exclusive followed into the module, the tables and the
// channel state).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "PlayerSong.h"
#include "host/PlayerMailbox.h"
#include "host/PlayerProtocol.h"
#include "host/PlayerSegment.h"
#include "player/Playback.h"
#include "player/PlayerTables.h"

namespace {

using namespace tavlo;
using Clock = std::chrono::steady_clock;

class TakingOutput final : public player::PortOutput {
 public:
  host::outputs::OutputStatus Send(std::span<const uint8_t> message, Clock::time_point) override {
    benchmark::DoNotOptimize(message.data());
    return host::outputs::OutputStatus::Ok();
  }
};

// A player's segment of its own with the song in its tables, and the
// playback of it (not started: the benchmark drives it).
struct PlayerRig {
  explicit PlayerRig(const std::string& purpose)
      : name("/tavlo-" + purpose + "-bench-" + std::to_string(::getpid())),
        segment(host::PlayerSegment::Create(name, reason)) {
    if (!segment) return;
    player::PlayerTables(*segment).Set(song, "/bench/gs.mid");
    std::array<std::unique_ptr<player::PortOutput>, 2> outputs{std::make_unique<TakingOutput>(),
                                                               nullptr};
    playback = std::make_unique<player::Playback>(song, *segment, std::move(outputs));
  }
  ~PlayerRig() {
    playback.reset();
    if (!segment) return;
    segment.reset();
    host::PlayerSegment::Remove(name);
    ::unlink(host::PlayerSegment::LockPathOf(name).c_str());
  }

  const player::Song song = bench::GsSong();
  std::string name, reason;
  std::unique_ptr<host::PlayerSegment> segment;
  std::unique_ptr<player::Playback> playback;
};

void BM_PlayerServiceCall(benchmark::State& state) {
  PlayerRig rig("serve");
  if (!rig.segment) return state.SkipWithError(rig.reason.c_str());
  const host::PlayerMailbox::Request version{host::PlayerProtocol::Service::kVersion, 0, {}};
  for (auto _ : state) benchmark::DoNotOptimize(rig.playback->Serve(version));
}
BENCHMARK(BM_PlayerServiceCall);

// One pass of the whole song a run, woken at each time something is due;
// the time per event is the counter.
void BM_PlayerPartExclusives(benchmark::State& state) {
  PlayerRig rig("play");
  if (!rig.segment) return state.SkipWithError(rig.reason.c_str());
  const Clock::time_point start = Clock::now();
  // The last step's events are due at 3199 steps of 37.5 ms.
  const Clock::time_point last = start + std::chrono::microseconds(3199 * 37500);
  for (auto _ : state) {
    rig.playback->Begin(start);
    // Each call plays what is due then, as the player's thread wakes for it.
    for (Clock::time_point at = start; at <= last;) at = rig.playback->PlayDue(at);
  }
  state.counters["per_event"] = benchmark::Counter(
      static_cast<double>(rig.song.events.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayerPartExclusives)->Unit(benchmark::kMillisecond);

}  // namespace
