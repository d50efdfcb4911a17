// The file commands' own work: Save and Load of a whole setup (every table
// off its defaults; the message list, the raw messages and the settings
// file, on a real file system), and the file-name dialog listing a
// directory of 10,000 files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "console/Console.h"
#include "files/FileNameDialog.h"
#include "files/SettingsFiles.h"
#include "host/Clocks.h"
#include "host/Frontend.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/PortBus.h"
#include "kit/HeadlessEditor.h"
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"
#include "midi/SendPath.h"
#include "params/ModelSetUp.h"

namespace {

using namespace tavlo;
namespace fs = std::filesystem;

// The user presses ESC whenever the program waits.
class EscFrontend final : public host::Frontend {
 public:
  void Pump(host::Machine& machine, int) override { machine.Stream().Push("\x1b"); }
  void Bell() override {}
  bool Headless() const override { return false; }
};

// Argument 0: the temporary directory (a disk: every replace syncs the file
// and its directory); 1: /dev/shm, a memory file system, where the sync costs
// nothing and the program's own work shows.
fs::path BenchDirectory(const char* name, int64_t place = 0) {
  const fs::path base = place == 1 ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path path =
      base / (std::string("tavlo-bench-") + name + "-" + std::to_string(::getpid()));
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

// A whole setup: every table off its defaults.
struct Setup : kit::HeadlessEditor {
  explicit Setup(std::unique_ptr<host::Frontend> frontend)
      : HeadlessEditor(std::move(frontend), kit::Recording::CountOnly) {
    model.displayPattern.fill(0x15);
    for (int part = 1; part <= 16; ++part)
      for (int row = 1; row <= 18; ++row) model.PartValueTable[row][part] = 20;
    for (auto& note : model.DrumValues) note = {1, 2, 3, 4, 5};
  }
};

void BM_SaveWholeSetup(benchmark::State& state) {
  Setup setup(std::make_unique<host::HeadlessFrontend>());
  const fs::path directory = BenchDirectory("save", state.range(0));
  state.SetLabel(state.range(0) == 1 ? "memory fs" : "disk");
  files::SettingsFiles files(setup.console, setup.model, setup.send);
  for (auto _ : state) {
    std::string name = (directory / "setup").string();
    files.SaveSettings(name, {});
  }
  fs::remove_all(directory);
}
BENCHMARK(BM_SaveWholeSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadWholeSetup(benchmark::State& state) {
  Setup setup(std::make_unique<host::HeadlessFrontend>());
  const fs::path directory = BenchDirectory("load", state.range(0));
  state.SetLabel(state.range(0) == 1 ? "memory fs" : "disk");
  files::SettingsFiles files(setup.console, setup.model, setup.send);
  std::string name = (directory / "setup").string();
  files.SaveSettings(name, {});
  for (auto _ : state) files.LoadSettings(name);
  fs::remove_all(directory);
}
BENCHMARK(BM_LoadWholeSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DialogListing10000Files(benchmark::State& state) {
  Setup setup(std::make_unique<EscFrontend>());
  const fs::path directory = BenchDirectory("dialog");
  for (int i = 0; i < 10000; ++i)
    std::ofstream(directory / ("setup-" + std::to_string(i) + (i % 2 == 0 ? ".set" : ".mid")));
  const fs::path previous = fs::current_path();
  fs::current_path(directory);
  files::FileNameDialog dialog(setup.console);
  for (auto _ : state) {
    std::string name = "setup", extension = ".SET";
    dialog.AskFileName(name, "load", extension);
  }
  fs::current_path(previous);
  fs::remove_all(directory);
}
BENCHMARK(BM_DialogListing10000Files)->Unit(benchmark::kMillisecond);

}  // namespace
