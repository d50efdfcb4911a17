#pragma once

// The rig the screen benchmarks run a screen in: the headless editor of the
// test kit (its MPU-401 counting what it sends), the kit's command loop, and
// a feeder that hands the screen one key each time it starts waiting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "host/Frontend.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "kit/FakeScreenHost.h"
#include "kit/HeadlessEditor.h"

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

struct Rig : kit::HeadlessEditor {
  Rig(int first, int second,
      std::unique_ptr<host::Frontend> frontend = std::make_unique<host::HeadlessFrontend>())
      : HeadlessEditor(std::move(frontend), kit::Recording::CountOnly),
        host(console),
        feeder(machine, first, second) {
    host.mode = 0;
    console.SetWaitHooks(&feeder);
  }
  kit::FakeScreenHost host;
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
