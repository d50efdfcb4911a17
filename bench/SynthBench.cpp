// The built-in synthesizer: what one message costs with the GS state in
// front of FluidSynth, and how fast it renders a passage of notes (the
// counter "realtime" is seconds of sound per second of work).
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "gs/GsMemory.h"
#include "host/synth/FluidRenderer.h"

namespace {

using tavlo::host::outputs::FluidRenderer;
using tavlo::host::outputs::OutputStatus;
using Bytes = std::vector<uint8_t>;

const std::vector<std::string> kSoundFonts = {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                              "/usr/share/sounds/sf2/FluidR3_GS.sf2"};

// The TVF cutoff of part 1, and the scale tuning of part 2.
const Bytes kCutoff = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x32, 0x30, 0x4D, 0xF7};
const Bytes kScale = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x40, 0x72, 0x40, 0x40,
                      0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x3C, 0xF7};

void BM_GsMemoryDataSet(benchmark::State& state) {
  tavlo::gs::GsMemory memory;
  if (memory.Apply(kCutoff).kind == tavlo::gs::GsUpdate::Kind::Rejected)
    state.SkipWithError("the message is not a valid data set");
  for (auto _ : state) benchmark::DoNotOptimize(memory.Apply(kCutoff));
}
BENCHMARK(BM_GsMemoryDataSet);

std::unique_ptr<FluidRenderer> OpenRenderer(benchmark::State& state) {
  for (const auto& file : kSoundFonts)
    if (!std::filesystem::exists(file)) {
      state.SkipWithError("no SoundFont installed");
      return nullptr;
    }
  OutputStatus status = OutputStatus::Ok();
  return FluidRenderer::Open(kSoundFonts, status);
}

// Setting the synthesizer up and loading both SoundFonts (the samples of
// the tones the parts select come with them).
void BM_SynthOpen(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(OpenRenderer(state));
}
BENCHMARK(BM_SynthOpen)->Unit(benchmark::kMillisecond);

// Messages through the whole synthesizer: GS state, mapping and FluidSynth.
void BM_SynthMessage(benchmark::State& state, std::vector<Bytes> messages) {
  auto renderer = OpenRenderer(state);
  if (!renderer) return;
  for (auto _ : state)
    for (const Bytes& message : messages) renderer->Play(message);
}
BENCHMARK_CAPTURE(BM_SynthMessage, Cutoff, std::vector<Bytes>{kCutoff});
BENCHMARK_CAPTURE(BM_SynthMessage, ScaleTuning, std::vector<Bytes>{kScale});
BENCHMARK_CAPTURE(BM_SynthMessage, Volume, std::vector<Bytes>{{0xB0, 0x07, 0x64}});
BENCHMARK_CAPTURE(BM_SynthMessage, NoteOnOff,
                  std::vector<Bytes>{{0x90, 0x3C, 0x40}, {0x80, 0x3C, 0}});
BENCHMARK_CAPTURE(BM_SynthMessage, DrumNoteOnOff,
                  std::vector<Bytes>{{0x99, 0x26, 0x40}, {0x89, 0x26, 0}});

// The same straight to FluidSynth, as the synthesizer took them before the
// GS state (a data set was handed over for FluidSynth to ignore).
void BM_FluidSynthAlone(benchmark::State& state, int kind) {
  auto renderer = OpenRenderer(state);
  if (!renderer) return;
  fluid_synth_t* synth = renderer->Synth();
  for (auto _ : state) {
    switch (kind) {
      case 0:
        fluid_synth_sysex(synth, reinterpret_cast<const char*>(kCutoff.data() + 1),
                          static_cast<int>(kCutoff.size()) - 2, nullptr, nullptr, nullptr, 0);
        break;
      case 1:
        fluid_synth_cc(synth, 0, 7, 100);
        break;
      case 2:
        fluid_synth_noteon(synth, 0, 60, 64);
        fluid_synth_noteoff(synth, 0, 60);
        break;
      default:
        fluid_synth_noteon(synth, 9, 38, 64);
        fluid_synth_noteoff(synth, 9, 38);
        break;
    }
  }
}
BENCHMARK_CAPTURE(BM_FluidSynthAlone, Cutoff, 0);
BENCHMARK_CAPTURE(BM_FluidSynthAlone, Volume, 1);
BENCHMARK_CAPTURE(BM_FluidSynthAlone, NoteOnOff, 2);
BENCHMARK_CAPTURE(BM_FluidSynthAlone, DrumNoteOnOff, 3);

// Ten seconds of a piano scale with drums on the beat: each 1/8 s a note
// starts and the one before stops; the same notes as bench/synth-notes.py.
// With the effects of the GS reset (FluidSynth's Hall 2 and Chorus 3), or
// with the synthesizer's own delay lines (Panning Delay and Flanger, the
// part sending to both).
void BM_SynthRender(benchmark::State& state) {
  auto renderer = OpenRenderer(state);
  if (!renderer) return;
  if (state.range(0) == 1) {
    renderer->Play(Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x07, 0x08, 0xF7});
    renderer->Play(Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x38, 0x05, 0x02, 0xF7});
    renderer->Play(Bytes{0xB0, 93, 0x40});
  }
  constexpr int kSteps = 80;
  constexpr int kFramesPerStep = FluidRenderer::kSampleRate / 8;
  std::vector<int16_t> block(static_cast<size_t>(kFramesPerStep) * 2);
  const int scale[8] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (auto _ : state) {
    for (int step = 0; step < kSteps; ++step) {
      const uint8_t key = static_cast<uint8_t>(scale[step % 8]);
      const uint8_t last = static_cast<uint8_t>(scale[(step + 7) % 8]);
      renderer->Play(Bytes{0x80, last, 0});
      renderer->Play(Bytes{0x90, key, 100});
      if (step % 4 == 0) renderer->Play(Bytes{0x99, 36, 100});
      renderer->Render(kFramesPerStep, block.data());
    }
    renderer->Play(Bytes{0xB0, 0x7B, 0x00});
  }
  state.counters["realtime"] = benchmark::Counter(
      kSteps / 8.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
