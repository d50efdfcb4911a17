#pragma once

// The rig the screen benchmarks run a screen in: a headless machine, the
// model at its start-up values, an MPU-401 that takes every byte, and a
// feeder that hands the screen one key each time it starts waiting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EditorRig.h"
#include "console/Console.h"
#include "host/Clocks.h"
#include "host/Frontend.h"
#include "host/HeadlessFrontend.h"
#include "host/Keyboard.h"
#include "host/Machine.h"
#include "host/PortBus.h"
#include "midi/OutputPort.h"
#include "midi/PlayerLink.h"
#include "midi/SendPath.h"
#include "params/ModelSetUp.h"
#include "params/ParameterModel.h"
#include "params/ScreenHost.h"

namespace tavlo::bench {

inline constexpr int kKeysPerRun = 1000;

// Hands the screen its next key each time it starts waiting, so every key
// finds the queue empty: first the prefix (which puts the cursor where the
// run wants it), then the two keys in turn; after the run's keys, endKey.
class KeyFeeder final : public console::WaitHooks {
 public:
  KeyFeeder(host::Machine& machine, int first, int second)
      : machine_(machine), first_(first), second_(second) {}
  void Start() {
    left_ = kKeysPerRun;
    next_ = 0;
  }
  void BeginWait() override {
    if (next_ < prefix.size()) {
      machine_.Stream().Push(console::Console::KeyText(prefix[next_++]));
    } else if (left_-- > 0) {
      machine_.Stream().Push(console::Console::KeyText(left_ % 2 ? first_ : second_));
    } else {
      machine_.Stream().Push(endKey);
    }
  }

  std::vector<int> prefix;
  std::string endKey = console::Console::KeyText(console::Key::F2);

 private:
  host::Machine& machine_;
  int first_, second_;
  int left_ = 0;
  size_t next_ = 0;
};

// The command loop's side: function keys end a screen; the configuration
// sections are the ones a benchmark gives.
class BenchHost final : public params::ScreenHost {
 public:
  explicit BenchHost(console::Console& console) : console_(console) {}
  void CommonKeys(int& flag) override {
    const int code = console::Console::KeyCode(console_.LastKey());
    if (code >= console::Key::F1 && code <= console::Key::F10) flag = -1;
  }
  int CurrentMode() const override { return 0; }
  int GetSectionLines(std::string_view, std::vector<std::string>& lines) override {
    const size_t n = std::min(lines.size(), section.size());
    for (size_t i = 0; i < n; ++i) lines[i] = section[i];
    return static_cast<int>(n);
  }

  std::vector<std::string> section;

 private:
  console::Console& console_;
};

struct Rig : EditorRig {
  Rig(int first, int second,
      std::unique_ptr<host::Frontend> frontend = std::make_unique<host::HeadlessFrontend>())
      : EditorRig(std::move(frontend)), host(console), feeder(machine, first, second) {
    console.SetWaitHooks(&feeder);
  }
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

}  // namespace tavlo::bench
