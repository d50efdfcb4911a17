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
#include "host/MidiInput.h"
#include "kit/HeadlessEditor.h"

namespace {

using namespace tavlo;

// The editor's parts and the instrument, on the Part2 screen's volume
// column, where notes are marked on the keyboard strip.
struct Instrument : kit::HeadlessEditor {
  app::KeyboardInstrument instrument{console, model, send};
  Instrument()
      : HeadlessEditor(std::make_unique<host::HeadlessFrontend>(), kit::Recording::CountOnly) {
    model.currentRow = 13;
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
