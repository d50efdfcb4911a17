/*
 * Drives one FluidSynth instance from setup to rendered samples. Create checks the files and
 * builds the settings and the synthesizer, LoadSoundFonts fills it, and Open does both in one
 * call. After that, Play turns raw MIDI bytes into library calls and Render pulls the resulting
 * sound. A half-built object can be dropped at each stage, as the destructor skips what was not
 * made.
 */
#include "host/outputs/FluidRenderer.h"

#include <fluidsynth.h>

namespace tavlo::host::outputs {

std::unique_ptr<FluidRenderer> FluidRenderer::Open(const std::vector<std::string>& soundFonts,
                                                   OutputStatus& status) {
  auto renderer = Create(soundFonts, status);
  if (!renderer) return nullptr;
  status = renderer->LoadSoundFonts();
  if (!status.IsOk()) return nullptr;
  return renderer;
}

std::unique_ptr<FluidRenderer> FluidRenderer::Create(const std::vector<std::string>& soundFonts,
                                                     OutputStatus& status) {
  if (soundFonts.empty()) {
    status = OutputStatus::Failure("no SoundFont installed; name one with synth:SOUNDFONT");
    return nullptr;
  }
  for (const auto& soundFont : soundFonts) {
    if (!fluid_is_soundfont(soundFont.c_str())) {
      status = OutputStatus::Failure("not a SoundFont: " + soundFont);
      return nullptr;
    }
  }
  // A channel without a preset would warn on every note; the missing sound
  // says enough.
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  std::unique_ptr<FluidRenderer> renderer(new FluidRenderer());
  renderer->soundFonts_ = soundFonts;
  renderer->settings_ = new_fluid_settings();
  if (renderer->settings_ == nullptr) {
    status = OutputStatus::Failure("cannot set up the synthesizer");
    return nullptr;
  }
  // FluidSynth reads these while the synthesizer is being made, so they have to be set before
  // new_fluid_synth.
  fluid_settings_setint(renderer->settings_, "synth.device-id", 16);
  fluid_settings_setstr(renderer->settings_, "synth.midi-bank-select", "gs");
  fluid_settings_setnum(renderer->settings_, "synth.sample-rate", kSampleRate);
  renderer->synth_ = new_fluid_synth(renderer->settings_);
  if (renderer->synth_ == nullptr) {
    status = OutputStatus::Failure("cannot start the synthesizer");
    return nullptr;
  }
  status = OutputStatus::Ok();
  return renderer;
}

// Stops at the first file that fails; those before it stay loaded. The 1 has FluidSynth assign the
// channels' presets anew after each file.
OutputStatus FluidRenderer::LoadSoundFonts() {
  for (const auto& soundFont : soundFonts_)
    if (fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED)
      return OutputStatus::Failure("cannot load the SoundFont " + soundFont);
  return OutputStatus::Ok();
}

FluidRenderer::~FluidRenderer() {
  // The synthesizer still refers to its settings, so it has to go first.
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

// Needs at least one byte, as the status is read without a size check.
void FluidRenderer::Play(std::span<const uint8_t> message) {
  const uint8_t status = message[0];
  const int channel = status & 0x0F;
  // A data byte missing from a short message reads as 0.
  const auto data = [&](size_t i) { return i < message.size() ? message[i] : 0; };
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, data(1));
      return;
    case 0x90:
      fluid_synth_noteon(synth_, channel, data(1), data(2));
      return;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, data(1), data(2));
      return;
    case 0xB0:
      fluid_synth_cc(synth_, channel, data(1), data(2));
      return;
    case 0xC0:
      fluid_synth_program_change(synth_, channel, data(1));
      return;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, data(1));
      return;
    // The low seven bits come first: 00h 40h gives 64 << 7 = 8192, the centre.
    case 0xE0:
      fluid_synth_pitch_bend(synth_, channel, data(1) | (data(2) << 7));
      return;
    default:
      break;
  }
  // A lone F0h has no body to pass on. Of 11 bytes, 9 remain when F7h closes the message and 10
  // when it does not.
  if (status == 0xF0 && message.size() >= 2) {
    // FluidSynth takes the exclusive message without its F0h and F7h.
    const int length = static_cast<int>(message.size()) - (message.back() == 0xF7 ? 2 : 1);
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(message.data() + 1), length, nullptr,
                      nullptr, nullptr, 0);
  } else if (status == 0xFF) {
    fluid_synth_system_reset(synth_);
  }
}

void FluidRenderer::Render(int frames, int16_t* interleaved) {
  // Left starts at index 0 and right at 1, both in steps of 2, so the buffer must hold 2 * frames
  // samples.
  fluid_synth_write_s16(synth_, frames, interleaved, 0, 2, interleaved, 1, 2);
}

}  // namespace tavlo::host::outputs
