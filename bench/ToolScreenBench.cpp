// CPU time per key in the pop-up windows (Study, Map1, Patch, User):
// handling, redraw and send of one key with nothing else queued.
#include <benchmark/benchmark.h>

#include "ScreenRig.h"
#include "params/PatchScreen.h"
#include "tools/DrumWindow.h"
#include "tools/StudyMode.h"
#include "tools/UserScreen.h"

namespace {

using namespace tavlo;
using namespace tavlo::bench;

void BM_DrumWindowValueKey(benchmark::State& state) {
  Rig rig(console::Key::RollDown, console::Key::RollUp);
  tools::DrumWindow window(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, window);
}
BENCHMARK(BM_DrumWindowValueKey);

// Scrolling redraws all ten rows with their bars.
void BM_DrumWindowScrollKey(benchmark::State& state) {
  Rig rig(console::Key::Down, console::Key::Up);
  tools::DrumWindow window(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, window);
}
BENCHMARK(BM_DrumWindowScrollKey);

// Pitch-bend depth towards pitch: one data set per key.
void BM_PatchWindowValueKey(benchmark::State& state) {
  Rig rig(console::Key::RollDown, console::Key::RollUp);
  rig.feeder.prefix = {console::Key::Right, console::Key::Down};
  params::PatchScreen window(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, window);
}
BENCHMARK(BM_PatchWindowValueKey);

// The scale tuning: all twelve notes in one message per key.
void BM_PatchWindowScaleKey(benchmark::State& state) {
  Rig rig(console::Key::RollUp, console::Key::RollDown);
  rig.feeder.prefix = {console::Key::Left};
  params::PatchScreen window(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, window);
}
BENCHMARK(BM_PatchWindowScaleKey);

void BM_UserScreenValueKey(benchmark::State& state) {
  Rig rig(console::Key::RollUp, console::Key::RollDown);
  rig.feeder.endKey = "\x1b";
  rig.host.section = {" User parameters", " Address  Parameter Min Max",
                      " 40 01 30 REV MACRO  00 07 0 Room1 3 Hall1 4 Hall2 6 Delay 04",
                      " 40 1n 16 KEY SHIFT  28 58 -24..+24 semitones, 40 = 0      40",
                      "d       40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40"};
  tools::UserScreen screen(rig.console, rig.model, rig.send, rig.host);
  RunKeys(state, rig, screen);
}
BENCHMARK(BM_UserScreenValueKey);

// The Study window reads a typed line, not through the key wait: this
// frontend types the next key whenever the window polls an empty keyboard.
class TypingFrontend final : public host::Frontend {
 public:
  void Pump(host::Machine& machine, int) override {
    if (machine.Stream().Empty() && next_ < keys.size()) machine.Stream().Push(keys[next_++]);
  }
  void Bell() override {}
  bool Headless() const override { return false; }
  void Start() { next_ = 0; }

  std::vector<std::string> keys;

 private:
  size_t next_ = 0;
};

// Types prefix, then the pair `times` times, then ends the line and quits
// with "Q"; the figure is per key of the pairs, or per pair with perPair.
void RunStudy(benchmark::State& state, std::vector<std::string> prefix,
              std::vector<std::string> pair, int times, bool perPair) {
  auto frontend = std::make_unique<TypingFrontend>();
  TypingFrontend& typing = *frontend;
  Rig rig(0, 0, std::move(frontend));
  typing.keys = std::move(prefix);
  for (int i = 0; i < times; ++i) typing.keys.insert(typing.keys.end(), pair.begin(), pair.end());
  typing.keys.insert(typing.keys.end(), {"\r", "Q", "\r"});
  tools::StudyMode study(rig.console, rig.model, rig.send, rig.host);
  for (auto _ : state) {
    typing.Start();
    study.Run();
  }
  state.counters["per_key"] = benchmark::Counter(
      perPair ? times : times * static_cast<int>(pair.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The cursor keys step the marked byte: checksum and value shown again.
void BM_StudyStepKey(benchmark::State& state) {
  std::vector<std::string> prefix;
  for (const char c : std::string("40 00 10)00")) prefix.emplace_back(1, c);
  RunStudy(
      state, prefix,
      {console::Console::KeyText(console::Key::Up), console::Console::KeyText(console::Key::Down)},
      kKeysPerRun / 2, false);
}
BENCHMARK(BM_StudyStepKey);

// "R" and RETURN resend the last line: history redrawn and the line sent.
// The figure is per line (two keys).
void BM_StudyRepeatLine(benchmark::State& state) {
  RunStudy(state, {"9", "0", " ", "3", "C", " ", "6", "4", "\r"}, {"R", "\r"}, kKeysPerRun / 2,
           true);
}
BENCHMARK(BM_StudyRepeatLine);

}  // namespace
