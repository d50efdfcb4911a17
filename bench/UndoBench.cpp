// The undo history's cost: one key's look at the setup with and without a
// change, an undo and redo, a whole setup changed at once, what the module
// is sent for an undo of a Load, and the memory 1000 kept steps take.
#include <benchmark/benchmark.h>

#include "console/Console.h"
#include "kit/FakeScreenHost.h"
#include "kit/HeadlessEditor.h"
#include "params/EditHistory.h"
#include "params/ModelSnapshot.h"
#include "params/ValueMessages.h"

namespace {

using namespace tavlo;
using params::ModelCell;
namespace Key = console::Key;

constexpr ModelCell kVolume{ModelCell::Table::PartValue, params::Row::Volume, 1};

// Every value of the setup one higher: a Load that changes everything.
void ChangeEverything(params::ParameterModel& model, int round) {
  for (const ModelCell& cell : params::SetupCells())
    params::SetValue(model, cell, (params::ValueOf(model, cell) + 1 + round) % 100);
}

// A key that changes one value: the look that finds it and the new step.
void BM_StepOfOneValue(benchmark::State& state) {
  params::ParameterModel model;
  params::EditHistory history(model);
  history.Start();
  int value = 0;
  for (auto _ : state) {
    params::SetValue(model, kVolume, value = (value + 1) % 128);
    history.KeyHandled(Key::HomeClr);
  }
  benchmark::DoNotOptimize(history.UndoSteps());
}
BENCHMARK(BM_StepOfOneValue);

// Every key pays for the look, changed or not.
void BM_KeyWithoutChange(benchmark::State& state) {
  params::ParameterModel model;
  params::EditHistory history(model);
  history.Start();
  for (auto _ : state) history.KeyHandled(Key::Down);
  benchmark::DoNotOptimize(history.UndoSteps());
}
BENCHMARK(BM_KeyWithoutChange);

void BM_UndoAndRedoOfOneValue(benchmark::State& state) {
  params::ParameterModel model;
  params::EditHistory history(model);
  history.Start();
  params::SetValue(model, kVolume, 90);
  history.KeyHandled(Key::HomeClr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(history.Undo().cells.size());
    benchmark::DoNotOptimize(history.Redo().cells.size());
  }
}
BENCHMARK(BM_UndoAndRedoOfOneValue);

// A command that changed every value of the setup (913 places).
void BM_StepOfAWholeSetup(benchmark::State& state) {
  params::ParameterModel model;
  params::EditHistory history(model);
  history.Start();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ChangeEverything(model, round++ % 50);
    state.ResumeTiming();
    history.Commit("Load");
  }
}
BENCHMARK(BM_StepOfAWholeSetup);

// The messages an undo of such a step sends, to the program's own MPU-401.
void BM_SendAWholeSetup(benchmark::State& state) {
  kit::HeadlessEditor editor(std::make_unique<host::HeadlessFrontend>(), kit::Recording::CountOnly);
  kit::FakeScreenHost host(editor.console);
  std::vector<uint16_t> places(params::SetupCells().size());
  for (size_t i = 0; i < places.size(); ++i) places[i] = static_cast<uint16_t>(i);
  for (auto _ : state) params::SendSetupValues(editor.send, host, editor.model, places);
  state.counters["bytes"] =
      static_cast<double>(editor.mpu.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SendAWholeSetup);

// What 1000 kept steps take: of one value each (range 0), or each changing
// the whole setup (range 1).
void BM_MemoryOf1000Steps(benchmark::State& state) {
  const bool whole = state.range(0) == 1;
  size_t bytes = 0;
  for (auto _ : state) {
    params::ParameterModel model;
    params::EditHistory history(model);
    history.Start();
    for (int i = 0; i < 1000; ++i) {
      if (whole)
        ChangeEverything(model, i % 50);
      else
        params::SetValue(model, kVolume, i % 128);
      history.KeyHandled(Key::HomeClr);
    }
    bytes = history.MemoryBytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["per_step"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_MemoryOf1000Steps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
