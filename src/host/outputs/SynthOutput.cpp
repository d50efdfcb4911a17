/*
 * Plays messages through a FluidRenderer that the audio driver pulls from, while a loader thread
 * reads the SoundFonts. Until Load sets loaded_, Send queues copies in early_; afterwards it plays
 * directly or returns the load's failure. mutex_ guards that handover, and both Finish and the
 * destructor join the loader.
 */
#include "host/outputs/SynthOutput.h"

#include <fluidsynth.h>

#include "host/QuietStderr.h"

namespace tavlo::host::outputs {

std::unique_ptr<SynthOutput> SynthOutput::Open(const std::vector<std::string>& soundFonts,
                                               OutputStatus& status) {
  auto renderer = FluidRenderer::Create(soundFonts, status);
  if (!renderer) return nullptr;
  std::unique_ptr<SynthOutput> output(new SynthOutput(std::move(renderer)));
  {
    const QuietStderr quiet;  // the audio libraries' own messages; ours is one line
    output->driver_ =
        new_fluid_audio_driver(output->renderer_->Settings(), output->renderer_->Synth());
  }
  if (output->driver_ == nullptr) {
    status = OutputStatus::Failure("cannot open the audio device");
    return nullptr;
  }
  // Started last, so that no failed Open leaves a thread behind; the raw pointer holds because the
  // destructor joins the thread.
  output->loader_ = std::thread([raw = output.get()] { raw->Load(); });
  return output;
}

void SynthOutput::Load() {
  const OutputStatus status = renderer_->LoadSoundFonts();
  // Taken only after the slow load, so Send can queue meanwhile, and held through the replay, so a
  // new message cannot overtake the early ones.
  std::lock_guard lock(mutex_);
  loadStatus_ = status;
  loaded_ = true;
  if (!status.IsOk()) {
    early_.clear();
    return;
  }
  for (const auto& message : early_) renderer_->Play(message);
  early_.clear();
}

OutputStatus SynthOutput::Finish() {
  // Joined before locking, as Load needs mutex_ to end.
  if (loader_.joinable()) loader_.join();
  std::lock_guard lock(mutex_);
  return loadStatus_;
}

SynthOutput::~SynthOutput() {
  if (loader_.joinable()) loader_.join();
  // The driver pulls from the synthesizer, so it goes first.
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
}

OutputStatus SynthOutput::Send(std::span<const uint8_t> message) {
  std::lock_guard lock(mutex_);
  if (!loaded_) {
    early_.emplace_back(message.begin(), message.end());
    return OutputStatus::Ok();
  }
  if (!loadStatus_.IsOk()) return loadStatus_;
  renderer_->Play(message);
  return OutputStatus::Ok();
}

}  // namespace tavlo::host::outputs
