#include "host/outputs/SynthOutput.h"

#include <fluidsynth.h>

namespace tavlo::host::outputs {

std::unique_ptr<SynthOutput> SynthOutput::Open(const std::vector<std::string>& soundFonts,
                                               OutputStatus& status) {
  auto renderer = FluidRenderer::Open(soundFonts, status);
  if (!renderer) return nullptr;
  std::unique_ptr<SynthOutput> output(new SynthOutput(std::move(renderer)));
  output->driver_ =
      new_fluid_audio_driver(output->renderer_->Settings(), output->renderer_->Synth());
  if (output->driver_ == nullptr) {
    status = OutputStatus::Failure("cannot open the audio device");
    return nullptr;
  }
  return output;
}

SynthOutput::~SynthOutput() {
  // The driver pulls from the synthesizer, so it goes first.
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
}

OutputStatus SynthOutput::Send(std::span<const uint8_t> message) {
  renderer_->Play(message);
  return OutputStatus::Ok();
}

}  // namespace tavlo::host::outputs
