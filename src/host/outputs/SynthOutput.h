#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/outputs/FluidRenderer.h"
#include "host/outputs/MidiOutput.h"

struct _fluid_audio_driver_t;

namespace tavlo::host::outputs {

// The embedded synthesizer playing to the default audio device. Its
// SoundFonts load on a thread of their own, so the editor is on screen at
// once; messages sent meanwhile are played, in order, when they are loaded.
// A failed load comes back from the next Send, or from Finish, like a
// failure of any other output.
class SynthOutput final : public MidiOutput {
 public:
  static std::unique_ptr<SynthOutput> Open(const std::vector<std::string>& soundFonts,
                                           OutputStatus& status);
  ~SynthOutput() override;
  SynthOutput(const SynthOutput&) = delete;
  SynthOutput& operator=(const SynthOutput&) = delete;

  OutputStatus Send(std::span<const uint8_t> message) override;
  // Waits for the loader; returns its failure.
  OutputStatus Finish() override;

 private:
  explicit SynthOutput(std::unique_ptr<FluidRenderer> renderer) : renderer_(std::move(renderer)) {}
  void Load();

  std::unique_ptr<FluidRenderer> renderer_;
  _fluid_audio_driver_t* driver_ = nullptr;
  std::mutex mutex_;
  bool loaded_ = false;
  OutputStatus loadStatus_ = OutputStatus::Ok();
  std::vector<std::vector<uint8_t>> early_;  // sent before the SoundFonts were in
  std::thread loader_;
};

}  // namespace tavlo::host::outputs
