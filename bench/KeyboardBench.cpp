// The keyboard instrument's share of a key-wait pass: the pass with no key
// changed (every pass of an idle editor) and the pass with a key pressed and
// the next with it released (two notes through the send path and the strip
// marks of the Part2 screen). Also the hand-over of a MIDI keyboard's message
// from one thread to another through the input queue.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <thread>

#include "app/KeyboardInstrument.h"
#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/MidiInput.h"
#include "host/PortBus.h"
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"
#include "midi/SendPath.h"
#include "params/ModelSetUp.h"
#include "params/ParameterModel.h"

namespace {

using namespace tavlo;

class NullMpu final : public host::PortDevice {
 public:
  bool Decodes(uint16_t port) const override { return port == 0xE0D0 || port == 0xE0D2; }
  uint8_t In(uint16_t port) override { return port == 0xE0D2 ? 0x80 : 0x00; }
  void Out(uint16_t, uint8_t) override {}
};

struct Instrument {
  host::Machine machine{std::make_unique<host::VirtualClock>(),
                        std::make_unique<host::HeadlessFrontend>()};
  console::Console console{machine};
  params::ParameterModel model;
  midi::OutputPort port{machine};
  midi::NoPlayer player;
  midi::SendPath send{console, port, player, model, [](std::string_view) { return false; }};
  app::KeyboardInstrument instrument{console, model, send};

  Instrument() {
    machine.Ports().Attach(std::make_shared<NullMpu>());
    console.SetUpScreen(false, std::nullopt);
    params::InitParameterModel(model, send.Templates());
    model.currentRow = 13;  // the Part2 screen's volume column: notes marked on the strip
  }
};

void BM_PlayKeyboardIdlePass(benchmark::State& state) {
  Instrument k;
  std::string lastKey;
  for (auto _ : state) {
    k.instrument.Play(lastKey, 4);
    benchmark::DoNotOptimize(lastKey);
  }
}
BENCHMARK(BM_PlayKeyboardIdlePass);

// Press and release: two passes, two messages, per iteration.
void BM_PlayKeyboardNoteOnAndOff(benchmark::State& state) {
  Instrument k;
  std::string lastKey;
  for (auto _ : state) {
    k.machine.Matrix().Set(host::Pc98Key::D, true);
    k.console.ScanKeyMatrix();
    k.instrument.Play(lastKey, 4);
    k.machine.Matrix().Set(host::Pc98Key::D, false);
    k.console.ScanKeyMatrix();
    k.instrument.Play(lastKey, 4);
  }
}
BENCHMARK(BM_PlayKeyboardNoteOnAndOff);

// The key-matrix scan of the same pass, for scale (its wait-port delay is
// virtual here).
void BM_ScanKeyMatrix(benchmark::State& state) {
  Instrument k;
  for (auto _ : state) k.console.ScanKeyMatrix();
}
BENCHMARK(BM_ScanKeyMatrix);

// One message from a producer thread to the consumer, round trip: the
// producer waits until the consumer has taken it.
void BM_MidiInputQueueHandOver(benchmark::State& state) {
  auto input = host::MidiInput::Detached({});
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> taken{0};
  std::thread consumer([&] {
    host::MidiInputMessage message;
    while (!stop.load(std::memory_order_relaxed))
      if (input->Pop(message)) taken.fetch_add(1, std::memory_order_release);
  });
  const uint8_t note[] = {0x90, 60, 90};
  uint64_t sent = 0;
  for (auto _ : state) {
    input->Receive(note, 3);
    ++sent;
    while (taken.load(std::memory_order_acquire) < sent) {
    }
  }
  stop = true;
  consumer.join();
}
BENCHMARK(BM_MidiInputQueueHandOver);

}  // namespace
