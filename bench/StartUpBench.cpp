// Start-up of the editor, in process: the machine with its font, the
// configuration file, the parameter model, the device start-up and the main
// screen, up to the first key wait, then one compose of the screen.
#include <benchmark/benchmark.h>

#include "app/App.h"
#include "host/Machine.h"
#include "host/ProgramExit.h"

namespace {

void BM_StartUpToFirstDrawnMainScreen(benchmark::State& state) {
  for (auto _ : state) {
    tavlo::host::MachineOptions options;
    options.frontend = tavlo::host::FrontendKind::Headless;
    tavlo::host::Machine machine(options);
    tavlo::app::App program(machine, "");
    try {
      program.StartUp();  // ends at the first key wait: the script is empty
    } catch (const tavlo::host::ProgramExit&) {
    }
    benchmark::DoNotOptimize(machine.Compose());
  }
}
BENCHMARK(BM_StartUpToFirstDrawnMainScreen)->Unit(benchmark::kMillisecond);

}  // namespace
