// Latency of the send path: from a key waiting in the key stream, through
// the key wait, the value step and the message builder, the status-row echo
// and the per-byte port write, to the bytes arriving at the host output.
// Each key is timed on its own; the counters give the median and the 99th
// percentile per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Percentiles.h"
#include "console/Console.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "kit/HeadlessEditor.h"
#include "midi/MessageText.h"
#include "midi/SendPath.h"
#include "params/EditingRules.h"
#include "params/ModelSetUp.h"
#include "params/ParameterModel.h"

namespace {

using namespace tavlo;
using Clock = std::chrono::steady_clock;

namespace Key = console::Key;

// The editor's objects on the kit's headless machine, its MPU-401 counting
// what it hands on to the host output.
class Rig {
 public:
  Rig() { params::SetPartialReserveLimit(model_, 24); }

  // One value key on the vibrato rate of part 1: wait, step, store, send.
  void ValueKey(int key) {
    machine_.Stream().Push(console::Console::KeyText(key));
    const int code = console_.WaitKey(pending_);
    const int step = params::StepSize(model_, console_);
    const int delta = code == Key::RollUp ? step : -step;
    const int value = params::StepPartValue(model_, console_, delta);
    model_.Value(1, 1) = static_cast<int16_t>(value);
    send_.SendParameter(1, 1, value);
  }

  // One key that sends a prepared message text with the device-ID rule.
  void MessageKey(const midi::MessageText& text) {
    machine_.Stream().Push(console::Console::KeyText(Key::RollUp));
    console_.WaitKey(pending_);
    send_.SendMessageWithId(text);
  }

  void DrumBulkKey(const std::string& file) {
    machine_.Stream().Push(console::Console::KeyText(Key::RollUp));
    console_.WaitKey(pending_);
    std::istringstream stream(file);
    send_.SendDrumBulk(stream, model_.DrumValues);
  }

  size_t Received() const { return editor_.mpu.Count(); }

 private:
  kit::HeadlessEditor editor_{std::make_unique<host::HeadlessFrontend>(),
                              kit::Recording::CountOnly};
  console::Console& console_ = editor_.console;
  params::ParameterModel& model_ = editor_.model;
  midi::SendPath& send_ = editor_.send;
  host::Machine& machine_ = editor_.machine;
  std::string pending_;
};

template <typename Body>
void TimeEachKey(benchmark::State& state, Body body) {
  std::vector<double> nanoseconds;
  nanoseconds.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = Clock::now();
    body();
    const auto stop = Clock::now();
    nanoseconds.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
  }
  ReportPercentiles(state, nanoseconds, "", "_ns");
}

// 11 bytes: F0 41 10 42 12 40 11 30 vv cs F7.
void BM_KeyToGsMessage(benchmark::State& state) {
  Rig rig;
  int keys = 0;
  TimeEachKey(state, [&] { rig.ValueKey(keys++ % 2 == 0 ? Key::RollUp : Key::RollDown); });
  if (rig.Received() != static_cast<size_t>(keys) * 11) state.SkipWithError("bytes lost");
  state.SetBytesProcessed(static_cast<int64_t>(rig.Received()));
}
BENCHMARK(BM_KeyToGsMessage);

// 138 bytes: one drum bulk message in nibble form (half of one drum parameter).
void BM_KeyToDrumBulkMessage(benchmark::State& state) {
  Rig rig;
  const std::vector<uint8_t> data(128, 0x04);
  const midi::MessageText text =
      midi::DataSetText(gs::Model::Gs, gs::MakeAddress(0x49, 0x02, 0x00), data);
  int keys = 0;
  TimeEachKey(state, [&] {
    rig.MessageKey(text);
    ++keys;
  });
  if (rig.Received() != static_cast<size_t>(keys) * 138) state.SkipWithError("bytes lost");
  state.SetBytesProcessed(static_cast<int64_t>(rig.Received()));
}
BENCHMARK(BM_KeyToDrumBulkMessage);

// The whole drum set-up from a GSD file: eight 138-byte messages.
void BM_KeyToDrumBulkFromFile(benchmark::State& state) {
  Rig rig;
  std::string file(2006, '\0');
  for (int i = 0; i < 328; ++i) file += static_cast<char>(i % 128);
  int keys = 0;
  TimeEachKey(state, [&] {
    rig.DrumBulkKey(file);
    ++keys;
  });
  if (rig.Received() != static_cast<size_t>(keys) * 8 * 138) state.SkipWithError("bytes lost");
  state.SetBytesProcessed(static_cast<int64_t>(rig.Received()));
}
BENCHMARK(BM_KeyToDrumBulkFromFile);

}  // namespace
