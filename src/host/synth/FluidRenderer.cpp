/*
 * Turns MIDI messages into stereo sound with FluidSynth, under a GS state and an effect stage of
 * its own. A message first updates state_, then goes to the mapping, the effects or straight to
 * FluidSynth; rendering mixes each part's dry sound with the reverb and chorus into two channels.
 * mutex_ keeps playing and rendering apart, and scheduleMutex_ guards the queue of timed messages,
 * taken second where both are held. OpenAudioDriver must come before the first driver cycle,
 * because the clock takes its rate then.
 */
#include "host/synth/FluidRenderer.h"

#include <fluidsynth.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "host/QuietStderr.h"

namespace tavlo::host::outputs {

namespace {

// The rate of the JACK server FluidSynth's driver will join, or 0.
double JackSampleRate() {
  // JackNoStartServer makes this a mere question: without a running server the open fails and 0
  // comes back.
  jack_status_t status{};
  jack_client_t* client = jack_client_open("TAVLO-rate", JackNoStartServer, &status);
  if (client == nullptr) return 0;
  const double rate = jack_get_sample_rate(client);
  jack_client_close(client);
  return rate;
}

// FluidSynth starts a note at the next of its blocks of this many frames.
constexpr int kFluidBlock = 64;
// A left and a right channel for each part, then two for reverb and two for chorus.
constexpr int kChannels = 2 * gs::GsMemory::kParts + 4;

}  // namespace

std::unique_ptr<FluidRenderer> FluidRenderer::Open(const std::vector<std::string>& soundFonts,
                                                   OutputStatus& status, double gainDecibels) {
  auto renderer = Create(soundFonts, status, gainDecibels);
  if (!renderer) return nullptr;
  status = renderer->LoadSoundFonts();
  if (!status.IsOk()) return nullptr;
  return renderer;
}

// The SoundFonts are checked before anything is built. On a later failure the destructor releases
// whatever settings or synthesizer exist by then.
std::unique_ptr<FluidRenderer> FluidRenderer::Create(const std::vector<std::string>& soundFonts,
                                                     OutputStatus& status, double gainDecibels) {
  if (soundFonts.empty()) {
    status = OutputStatus::Failure("no SoundFont installed; name one with synth:SOUNDFONT");
    return nullptr;
  }
  for (const auto& soundFont : soundFonts) {
    // Checked here, so that FluidSynth's own error line does not come first.
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(soundFont, error);
    if (!regular || ::access(soundFont.c_str(), R_OK) != 0) {
      const std::string why = !regular && !std::filesystem::exists(soundFont, error)
                                  ? "no such file"
                              : !regular ? "not a regular file"
                                         : std::strerror(errno);
      status = OutputStatus::Failure("cannot read the SoundFont " + soundFont + ": " + why +
                                     " (--list-outputs lists the installed ones)");
      return nullptr;
    }
    const QuietStderr quiet;
    if (!fluid_is_soundfont(soundFont.c_str())) {
      status = OutputStatus::Failure(soundFont + " is not a SoundFont (an .sf2 file is needed)");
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
  fluid_settings_setint(renderer->settings_, "synth.device-id", 16);
  fluid_settings_setstr(renderer->settings_, "synth.midi-bank-select", "gs");
  fluid_settings_setnum(renderer->settings_, "synth.sample-rate", kSampleRate);
  // Only the samples of the tones in use are read (when a part selects them).
  fluid_settings_setint(renderer->settings_, "synth.dynamic-sample-loading", 1);
  // Each part's dry sound apart, for the sends of the effect stage.
  fluid_settings_setint(renderer->settings_, "synth.audio-groups", gs::GsMemory::kParts);
  fluid_settings_setint(renderer->settings_, "synth.audio-channels", gs::GsMemory::kParts);
  renderer->synth_ = new_fluid_synth(renderer->settings_);
  if (renderer->synth_ == nullptr) {
    status = OutputStatus::Failure("cannot start the synthesizer");
    return nullptr;
  }
  gainDecibels = std::clamp(gainDecibels, OutputChoice::kMinimumGainDecibels,
                            OutputChoice::kMaximumGainDecibels);
  // Decibels become a factor on the amplitude: 0 dB leaves kGain as it is, -20 dB gives a tenth of
  // it.
  renderer->gain_ = kGain * static_cast<float>(std::pow(10.0, gainDecibels / 20));
  fluid_synth_set_gain(renderer->synth_, renderer->gain_);
  renderer->buffers_.resize(static_cast<size_t>(kChannels) * kPiece);
  renderer->effects_ = std::make_unique<GsEffects>(kSampleRate);
  renderer->mapping_ = std::make_unique<GsFluidMapping>(renderer->synth_, renderer->state_);
  renderer->mapping_->ApplyAll();
  renderer->effects_->Set(renderer->state_);
  status = OutputStatus::Ok();
  return renderer;
}

// Does not take mutex_, so messages and rendering can go on while the files are read. A set stop
// skips the remaining files and still returns Ok; a load already under way runs to its end. A
// SoundFont loaded later is searched first for a preset.
OutputStatus FluidRenderer::LoadSoundFonts(const std::atomic<bool>& stop) {
  for (const auto& soundFont : soundFonts_)
    if (!stop && fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED)
      return OutputStatus::Failure("cannot load the SoundFont " + soundFont);
  return OutputStatus::Ok();
}

FluidRenderer::~FluidRenderer() {
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

void FluidRenderer::Play(std::span<const uint8_t> message) {
  std::lock_guard lock(mutex_);
  PlayLocked(message);
}

// While there is room, a copy is queued under scheduleMutex_ alone, so the caller does not wait
// for a render that holds mutex_. RenderCycle looks only at the front of the queue, so a message
// meant earlier than those ahead of it still waits for them.
void FluidRenderer::Schedule(std::span<const uint8_t> message, TimePoint meant) {
  if (message.empty()) return;
  Scheduled scheduled{meant, std::vector<uint8_t>(message.begin(), message.end())};
  {
    std::lock_guard lock(scheduleMutex_);
    if (scheduled_.size() < kMostScheduled) {
      scheduled_.push_back(std::move(scheduled));
      return;
    }
  }
  // An audio driver that has stopped pulling leaves no time to wait for:
  // the oldest plays now, so that the state is kept and the queue bounded.
  // The locks in the order the driver's cycle takes them.
  std::lock_guard renderLock(mutex_);
  std::lock_guard lock(scheduleMutex_);
  PlayLocked(scheduled_.front().message);
  scheduled_.pop_front();
  scheduled_.push_back(std::move(scheduled));
}

void FluidRenderer::PlayLocked(std::span<const uint8_t> message) {
  if (message.empty()) return;
  const gs::GsUpdate update = state_.Apply(message);
  const uint8_t status = message[0];
  if (status == 0xF0) {
    switch (update.kind) {
      case gs::GsUpdate::Kind::None:
        break;  // not a GS data set: FluidSynth may know it
      case gs::GsUpdate::Kind::Reset:
        // The reset wipes channel settings in FluidSynth, so ApplyAll has to come after it.
        fluid_synth_system_reset(synth_);
        mapping_->ApplyAll();
        effects_->Set(state_);
        return;
      default:
        mapping_->Apply(update);
        if (update.kind == gs::GsUpdate::Kind::System) effects_->Set(state_);
        return;
    }
    if (message.size() >= 2) {
      // FluidSynth takes the exclusive message without its F0h and F7h.
      const int length = static_cast<int>(message.size()) - (message.back() == 0xF7 ? 2 : 1);
      fluid_synth_sysex(synth_, reinterpret_cast<const char*>(message.data() + 1), length, nullptr,
                        nullptr, nullptr, 0);
    }
    return;
  }
  if (status == 0xFF) {
    fluid_synth_system_reset(synth_);
    state_.Reset();
    mapping_->ApplyAll();
    effects_->Set(state_);
    return;
  }
  // Other system messages are dropped, and so is data without a status byte: running status is not
  // understood here.
  if (status >= 0xF0 || status < 0x80) return;
  // A channel message goes to every part that receives its channel.
  for (int part = 0; part < gs::GsMemory::kParts; ++part)
    if (state_.Receives(part, status & 0x0F)) PlayOnPart(part, message);
}

// Part n plays on FluidSynth's channel n; the channel in the message has only chosen the
// receivers. So 99h 3Ch 64h, received by part 3, is key 60 at velocity 100 on channel 3, counting
// from 0.
void FluidRenderer::PlayOnPart(int part, std::span<const uint8_t> message) {
  // Missing data bytes read as 0, so a cut-off note-on becomes a note-off and nothing is read past
  // the end.
  const auto data = [&](size_t i) { return i < message.size() ? message[i] : 0; };
  switch (message[0] & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, part, data(1));
      return;
    case 0x90:
      // A note-off always gets through, so that no note hangs when the
      // switch turns off while it sounds.
      if (data(2) == 0)
        fluid_synth_noteoff(synth_, part, data(1));
      else if (state_.Part(part, gs::GsPart::ReceiveNote) != 0)
        mapping_->NoteOn(part, data(1), data(2));
      return;
    case 0xA0:
      fluid_synth_key_pressure(synth_, part, data(1), data(2));
      return;
    case 0xB0:
      if (data(1) == 10) {
        mapping_->Pan(part, data(2));
        return;
      }
      fluid_synth_cc(synth_, part, data(1), data(2));
      return;
    case 0xC0:
      fluid_synth_program_change(synth_, part, data(1));
      return;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, part, data(1));
      return;
    case 0xE0:
      // The low seven bits come first: 00h 40h gives 8192, the centre, and 7Fh 7Fh gives 16383.
      fluid_synth_pitch_bend(synth_, part, data(1) | (data(2) << 7));
      return;
    default:
      return;
  }
}

void FluidRenderer::Render(int frames, int16_t* interleaved) {
  std::lock_guard lock(mutex_);
  float left[kPiece], right[kPiece];
  for (int done = 0; done < frames;) {
    const int piece = std::min(kPiece, frames - done);
    RenderLocked(piece, left, right);
    for (int i = 0; i < piece; ++i) {
      const auto sample = [](float x) {
        // Clamped first, as a loud mix can pass 1.0 and would not fit 16 bits: 1.0 gives 32767,
        // -1.0 gives -32767 and 0.5 gives 16384.
        return static_cast<int16_t>(std::lrint(std::clamp(x, -1.0F, 1.0F) * 32767));
      };
      interleaved[2 * (done + i)] = sample(left[i]);
      interleaved[2 * (done + i) + 1] = sample(right[i]);
    }
    done += piece;
  }
}

void FluidRenderer::Render(int frames, float* left, float* right) {
  std::lock_guard lock(mutex_);
  RenderLocked(frames, left, right);
}

// Needs mutex_ held. The channels point into buffers_, which has room for kPiece frames of each,
// so a longer request is made in several pieces.
void FluidRenderer::RenderLocked(int frames, float* left, float* right) {
  GsEffects::Block block;
  std::array<float*, kChannels> channels{};
  for (int c = 0; c < kChannels; ++c) channels[c] = buffers_.data() + c * kPiece;
  for (int c = 0; c < 2 * gs::GsMemory::kParts; ++c) block.dry[c] = channels[c];
  float** effects = channels.data() + 2 * gs::GsMemory::kParts;
  block.reverb = {effects[0], effects[1]};
  block.chorus = {effects[2], effects[3]};
  // Reading the sends once per call is enough, since no message can play while mutex_ is held.
  // Controller value 127 gives a send of 1.0, and 64 gives about 0.5.
  if (!effects_->FluidReverb() || !effects_->FluidChorus())
    for (int part = 0; part < gs::GsMemory::kParts; ++part) {
      int reverb = 0, chorus = 0;
      fluid_synth_get_cc(synth_, part, 91, &reverb);
      fluid_synth_get_cc(synth_, part, 93, &chorus);
      block.reverbSend[part] = reverb / 127.0F;
      block.chorusSend[part] = chorus / 127.0F;
    }
  for (int done = 0; done < frames;) {
    const int piece = std::min(kPiece, frames - done);
    // fluid_synth_process adds to its buffers, so without this the previous piece would sound
    // again.
    std::fill(buffers_.begin(), buffers_.end(), 0.0F);
    fluid_synth_process(synth_, piece, 4, effects, 2 * gs::GsMemory::kParts, channels.data());
    block.frames = piece;
    effects_->Mix(block, left + done, right + done);
    done += piece;
  }
  // This running count is the time line on which RenderCycle places messages.
  rendered_ += static_cast<uint64_t>(frames);
}

// Renders up to the next due message, plays it and goes on until none is due in this cycle. With
// 1024 frames rendered and 256 wanted, a message for frame 1145 is rounded to 1152: 128 frames are
// rendered, the message plays, and the other 128 follow.
void FluidRenderer::RenderCycle(int frames, float* left, float* right) {
  std::lock_guard lock(mutex_);
  if (!clock_) clock_ = std::make_unique<FrameClock>(deviceRate_);
  clock_->Cycle(std::chrono::steady_clock::now(), rendered_, frames);
  const auto end = static_cast<int64_t>(rendered_) + frames;
  int done = 0;
  for (;;) {
    int64_t at = 0;
    {
      std::lock_guard scheduleLock(scheduleMutex_);
      if (scheduled_.empty()) break;
      // FluidSynth starts a note at the start of one of its blocks: the
      // nearest one is at most half a block off.
      const int64_t frame = clock_->FrameOf(scheduled_.front().meant);
      // Frame 90 goes to 64, and frame 100 to 128.
      at = (frame + kFluidBlock / 2) / kFluidBlock * kFluidBlock;
      // The message stays queued for a later cycle; this also keeps ahead below the frames left to
      // fill.
      if (at >= end) break;
      // The bytes are taken out so that scheduleMutex_ is free again before the message plays.
      playing_.swap(scheduled_.front().message);
      scheduled_.pop_front();
    }
    // A message whose time has passed plays at once, at the current position.
    if (const int64_t ahead = at - static_cast<int64_t>(rendered_); ahead > 0) {
      RenderLocked(static_cast<int>(ahead), left + done, right + done);
      done += static_cast<int>(ahead);
    }
    PlayLocked(playing_);
  }
  if (done < frames) RenderLocked(frames - done, left + done, right + done);
}

// FluidSynth calls this with the renderer given to new_fluid_audio_driver2. Its effect buffers are
// ignored, since RenderLocked mixes the effects into the two outputs.
int FluidRenderer::RenderForDriver(void* renderer, int frames, int, float*[], int outputs,
                                   float* outputBuffers[]) {
  if (outputs < 2) return FLUID_FAILED;
  static_cast<FluidRenderer*>(renderer)->RenderCycle(frames, outputBuffers[0], outputBuffers[1]);
  return FLUID_OK;
}

std::vector<std::string> FluidRenderer::AudioDrivers() {
  std::vector<std::string> drivers;
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) return drivers;
  fluid_settings_foreach_option(
      settings, "audio.driver", &drivers, [](void* data, const char*, const char* option) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(option);
      });
  delete_fluid_settings(settings);
  return drivers;
}

// The driver returned keeps a plain pointer to this renderer, so it must be deleted first. It may
// start pulling before this function returns, so the rate and the effects are settled before it is
// opened.
fluid_audio_driver_t* FluidRenderer::OpenAudioDriver(const std::string& driver,
                                                     const std::string& device,
                                                     std::string& error) {
  const auto drivers = AudioDrivers();
  std::string known;
  for (const std::string& each : drivers) known += (known.empty() ? "" : ", ") + each;
  const std::string next = " (synth:driver=NAME chooses one of " + known + ")";
  if (!driver.empty()) {
    if (std::find(drivers.begin(), drivers.end(), driver) == drivers.end()) {
      error = "FluidSynth has no audio driver \"" + driver + "\"" + next;
      return nullptr;
    }
    fluid_settings_setstr(settings_, "audio.driver", driver.c_str());
  }
  // Read back, so that name holds FluidSynth's default when the caller gave none. The copy has to
  // be freed here.
  char* chosen = nullptr;
  fluid_settings_dupstr(settings_, "audio.driver", &chosen);
  const std::string name = chosen != nullptr ? chosen : "default";
  fluid_free(chosen);
  if (name == "jack") {
    // The synthesizer's ports are the editor's, joined to the speakers.
    fluid_settings_setstr(settings_, "audio.jack.id", "TAVLO");
    fluid_settings_setint(settings_, "audio.jack.autoconnect", 1);
    // FluidSynth's driver turns the synthesizer to the server's rate without
    // saying so in the settings; the effects and the clock need it, too.
    if (const double rate = JackSampleRate(); rate > 0 && rate != deviceRate_) {
      std::lock_guard lock(mutex_);
      deviceRate_ = rate;
      effects_ = std::make_unique<GsEffects>(rate);
      effects_->Set(state_);
    }
  }
  if (!device.empty()) {
    // For JACK a device replaces the client name set above; for alsa the key is audio.alsa.device.
    // A driver without such a text setting is refused, so that the given device is not silently
    // ignored.
    const std::string key = name == "jack" ? "audio.jack.id" : "audio." + name + ".device";
    if (fluid_settings_get_type(settings_, key.c_str()) != FLUID_STR_TYPE) {
      error = "FluidSynth's " + name + " driver takes no device";
      return nullptr;
    }
    fluid_settings_setstr(settings_, key.c_str(), device.c_str());
  }
  fluid_audio_driver_t* opened =
      new_fluid_audio_driver2(settings_, &FluidRenderer::RenderForDriver, this);
  if (opened == nullptr)
    error = "cannot open the audio device through FluidSynth's " + name + " driver" +
            (device.empty() ? "" : " on " + device) + next;
  return opened;
}

}  // namespace tavlo::host::outputs
