// CPU time per key on the editing screens: handling, redraw and send of one
// value key with nothing else queued, the case auto-repeat produces once per
// pause of the keyboard.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/PortBus.h"
#include "midi/OutputPort.h"
#include "midi/PlayerLink.h"
#include "midi/SendPath.h"
#include "params/ModelSetUp.h"
#include "params/ParameterModel.h"
#include "params/Part1Screen.h"
#include "params/Part2Screen.h"
#include "params/ScreenHost.h"
#include "params/SystemScreen.h"

namespace {

using namespace tavlo;

constexpr int kKeysPerRun = 1000;

// An MPU-401 that takes every byte at once and forgets it.
class NullMpu final : public host::PortDevice {
 public:
  bool Decodes(uint16_t port) const override { return port == 0xE0D0 || port == 0xE0D2; }
  uint8_t In(uint16_t port) override { return port == 0xE0D2 ? 0x80 : 0x00; }
  void Out(uint16_t, uint8_t) override {}
};

// Hands the screen its next key each time it starts waiting, so every key
// finds the queue empty; after the run's keys, a function key ends it.
class KeyFeeder final : public console::WaitHooks {
 public:
  KeyFeeder(host::Machine& machine, int first, int second)
      : machine_(machine), first_(first), second_(second) {}
  void Start() { left_ = kKeysPerRun; }
  void BeginWait() override {
    if (left_-- > 0) {
      machine_.Stream().Push(console::Console::KeyText(left_ % 2 ? first_ : second_));
    } else {
      machine_.Stream().Push(console::Console::KeyText(console::Key::F2));
    }
  }

 private:
  host::Machine& machine_;
  int first_, second_;
  int left_ = 0;
};

class BenchHost final : public params::ScreenHost {
 public:
  explicit BenchHost(console::Console& console) : console_(console) {}
  void CommonKeys(int& flag) override {
    const int code = console::Console::KeyCode(console_.LastKey());
    if (code >= console::Key::F1 && code <= console::Key::F10) flag = -1;
  }
  int CurrentMode() const override { return 0; }

 private:
  console::Console& console_;
};

struct Rig {
  Rig(int first, int second)
      : machine(std::make_unique<host::VirtualClock>(), std::make_unique<host::HeadlessFrontend>()),
        console(machine),
        port(machine),
        send(console, port, player, model, [](std::string_view) { return false; }),
        host(console),
        feeder(machine, first, second) {
    machine.Ports().Attach(std::make_shared<NullMpu>());
    console.SetUpScreen(false, std::nullopt);
    params::InitParameterModel(model, send.Templates());
    console.SetWaitHooks(&feeder);
  }
  host::Machine machine;
  console::Console console;
  params::ParameterModel model;
  midi::OutputPort port;
  midi::PlayerLink player;
  midi::SendPath send;
  BenchHost host;
  KeyFeeder feeder;
};

template <typename Screen>
void RunKeys(benchmark::State& state, Rig& rig, Screen& screen) {
  for (auto _ : state) {
    rig.feeder.Start();
    screen.Run();
  }
  state.counters["per_key"] = benchmark::Counter(
      kKeysPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SystemScreenValueKey(benchmark::State& state) {
  Rig rig(console::Key::RollDown, console::Key::RollUp);
  rig.model.systemField = params::kMasterVolume;
  rig.model.systemWorkingValue = 127;
  params::SystemScreen screen(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, screen);
}
BENCHMARK(BM_SystemScreenValueKey);

void BM_Part1ScreenValueKey(benchmark::State& state) {
  Rig rig(console::Key::RollUp, console::Key::RollDown);
  params::Part1Screen screen(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, screen);
}
BENCHMARK(BM_Part1ScreenValueKey);

void BM_Part1ScreenCursorKey(benchmark::State& state) {
  Rig rig(console::Key::Down, console::Key::Right);
  params::Part1Screen screen(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, screen);
}
BENCHMARK(BM_Part1ScreenCursorKey);

void BM_Part2ScreenValueKey(benchmark::State& state) {
  Rig rig(console::Key::RollUp, console::Key::RollDown);
  params::Part2Screen screen(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, screen);
}
BENCHMARK(BM_Part2ScreenValueKey);

// Column changes redraw the whole panel with the keyboard strip.
void BM_Part2ScreenColumnKey(benchmark::State& state) {
  Rig rig(console::Key::Right, console::Key::Down);
  params::Part2Screen screen(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, screen);
}
BENCHMARK(BM_Part2ScreenColumnKey);

}  // namespace
