// CPU time per key on the editing screens: handling, redraw and send of one
// value key with nothing else queued, the case auto-repeat produces once per
// pause of the keyboard.
#include <benchmark/benchmark.h>

#include "ScreenRig.h"
#include "params/ControllerScreen.h"
#include "params/ExclusiveScreen.h"
#include "params/ModelTables.h"
#include "params/SystemScreen.h"

namespace {

using namespace tavlo;
using namespace tavlo::bench;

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
