#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/outputs/FluidRenderer.h"
#include "host/outputs/MidiOutput.h"

struct _fluid_audio_driver_t;

namespace tavlo::host::outputs {

// The embedded synthesizer playing to the default audio device.
class SynthOutput final : public MidiOutput {
 public:
  static std::unique_ptr<SynthOutput> Open(const std::vector<std::string>& soundFonts,
                                           OutputStatus& status);
  ~SynthOutput() override;
  SynthOutput(const SynthOutput&) = delete;
  SynthOutput& operator=(const SynthOutput&) = delete;

  OutputStatus Send(std::span<const uint8_t> message) override;

 private:
  explicit SynthOutput(std::unique_ptr<FluidRenderer> renderer) : renderer_(std::move(renderer)) {}

  std::unique_ptr<FluidRenderer> renderer_;
  _fluid_audio_driver_t* driver_ = nullptr;
};

}  // namespace tavlo::host::outputs
