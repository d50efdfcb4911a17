/*
 * Plays MIDI messages on an audio device while the SoundFonts load on a detached thread. Until
 * loaded is set, Deliver queues messages; Load then plays the queue under the same mutex, so no
 * later message overtakes it. The output and the thread each hold Shared, and the last to let go
 * frees the renderer.
 */
#include "host/synth/SynthOutput.h"

#include <fluidsynth.h>

#include <thread>

#include "host/QuietStderr.h"

namespace tavlo::host::outputs {

std::unique_ptr<SynthOutput> SynthOutput::Open(const std::vector<std::string>& soundFonts,
                                               const std::string& driver, const std::string& device,
                                               OutputStatus& status, double gainDecibels) {
  auto renderer = FluidRenderer::Create(soundFonts, status, gainDecibels);
  if (!renderer) return nullptr;
  auto shared = std::make_shared<Shared>();
  shared->renderer = std::move(renderer);
  std::unique_ptr<SynthOutput> output(new SynthOutput(shared));
  std::string error;
  {
    const QuietStderr quiet;  // the audio libraries' own messages; ours is one line
    output->driver_ = shared->renderer->OpenAudioDriver(driver, device, error);
  }
  if (output->driver_ == nullptr) {
    status = OutputStatus::Failure(error);
    return nullptr;
  }
  std::thread([shared] { Load(shared); }).detach();
  return output;
}

void SynthOutput::Load(const std::shared_ptr<Shared>& shared) {
  // The slow part runs without the mutex, so Send can go on queueing meanwhile.
  const OutputStatus status = shared->renderer->LoadSoundFonts(shared->stopped);
  std::lock_guard lock(shared->mutex);
  shared->loadStatus = status;
  shared->loaded = true;
  // After a failure or a stop the queue is dropped unplayed.
  if (!status.IsOk() || shared->stopped) {
    shared->early.clear();
    return;
  }
  // The queue keeps only bytes, so a message sent with a meant time is played at once here.
  for (const auto& message : shared->early) shared->renderer->Play(message);
  shared->early.clear();
}

OutputStatus SynthOutput::Finish() {
  // Set before the mutex is taken, so that a load under way sees it early; a load not yet done
  // counts as Ok.
  shared_->stopped = true;
  std::lock_guard lock(shared_->mutex);
  return shared_->loaded ? shared_->loadStatus : OutputStatus::Ok();
}

SynthOutput::~SynthOutput() {
  shared_->stopped = true;
  // The driver pulls from the synthesizer, so it goes first; the
  // synthesizer goes with the last of the output and its loader.
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
}

OutputStatus SynthOutput::Send(std::span<const uint8_t> message) {
  return Deliver(message, nullptr);
}

OutputStatus SynthOutput::Send(std::span<const uint8_t> message, TimePoint meant) {
  return Deliver(message, &meant);
}

OutputStatus SynthOutput::Deliver(std::span<const uint8_t> message, const TimePoint* meant) {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->loaded) {
    shared_->early.emplace_back(message.begin(), message.end());
    return OutputStatus::Ok();
  }
  if (!shared_->loadStatus.IsOk()) return shared_->loadStatus;
  if (meant != nullptr)
    shared_->renderer->Schedule(message, *meant);
  else
    shared_->renderer->Play(message);
  return OutputStatus::Ok();
}

}  // namespace tavlo::host::outputs
