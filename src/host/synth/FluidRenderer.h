#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "gs/GsMemory.h"
#include "host/outputs/MidiOutput.h"
#include "host/outputs/OutputChoice.h"
#include "host/synth/FrameClock.h"
#include "host/synth/GsEffects.h"
#include "host/synth/GsFluidMapping.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace tavlo::host::outputs {

// The embedded FluidSynth synthesizer playing as a GS module: a GS state in
// front of it takes every data set and carries it over to FluidSynth's own
// means (GsFluidMapping), and each channel message goes to the parts that
// receive its channel. FluidSynth's channels are the parts.
class FluidRenderer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr int kSampleRate = 44100;
  // The gain that brings one note at full velocity, part level and master
  // volume to about -6 dBFS at its peak (a piano's middle C of the
  // installed GM set); gain= of the output word is decibels from here.
  static constexpr float kGain = 0.76F;

  // Loads the SoundFonts in order; a later one takes precedence for the
  // presets it has (a GS supplement over a GM set).
  static std::unique_ptr<FluidRenderer> Open(const std::vector<std::string>& soundFonts,
                                             OutputStatus& status, double gainDecibels = 0);
  // Sets the synthesizer up and checks that each file is a SoundFont, but
  // loads none yet: loading a large set takes a good part of a second.
  static std::unique_ptr<FluidRenderer> Create(const std::vector<std::string>& soundFonts,
                                               OutputStatus& status, double gainDecibels = 0);
  // Loads the SoundFonts Create checked; may run on another thread, and
  // leaves out the files after the one it reads when told to stop.
  OutputStatus LoadSoundFonts(const std::atomic<bool>& stop = std::atomic<bool>(false));
  ~FluidRenderer();
  FluidRenderer(const FluidRenderer&) = delete;
  FluidRenderer& operator=(const FluidRenderer&) = delete;

  // Plays one whole message. A message the synthesizer cannot use is not an
  // error of the output: a sound module ignores it, too.
  void Play(std::span<const uint8_t> message);
  // Plays a message at the frame of the time it was meant for, in the
  // audio driver's stream (one cycle and a margin later, as FrameClock
  // has it); a late one plays at the start of the next cycle. Called from
  // one thread; it never waits for a render.
  void Schedule(std::span<const uint8_t> message, TimePoint meant);
  // Renders frames of interleaved 16-bit stereo.
  void Render(int frames, int16_t* interleaved);
  // Renders frames into two float channels, as for the audio driver.
  void Render(int frames, float* left, float* right);
  // An audio driver that plays the synthesizer: FluidSynth's driver of that
  // name (empty: its default) on the device (empty: the driver's default).
  // It renders between messages, never during one. Nothing, with the
  // reason in error, when it cannot be opened.
  _fluid_audio_driver_t* OpenAudioDriver(const std::string& driver, const std::string& device,
                                         std::string& error);
  // The audio drivers this FluidSynth has.
  static std::vector<std::string> AudioDrivers();

  // The module's memory as the synthesizer has taken it.
  const gs::GsMemory& State() const { return state_; }

  _fluid_hashtable_t* Settings() { return settings_; }
  _fluid_synth_t* Synth() { return synth_; }

 private:
  FluidRenderer() = default;
  void PlayLocked(std::span<const uint8_t> message);
  void PlayOnPart(int part, std::span<const uint8_t> message);
  // Renders through FluidSynth's part and effect buffers and the effect
  // stage, in pieces of at most kPiece frames.
  void RenderLocked(int frames, float* left, float* right);
  // The driver's cycle: the scheduled messages that fall in it, each at
  // its frame.
  void RenderCycle(int frames, float* left, float* right);
  static int RenderForDriver(void* renderer, int frames, int effects, float* effectBuffers[],
                             int outputs, float* outputBuffers[]);

  static constexpr int kPiece = 512;
  static constexpr size_t kMostScheduled = 1 << 16;
  struct Scheduled {
    TimePoint meant;
    std::vector<uint8_t> message;
  };

  std::vector<std::string> soundFonts_;
  gs::GsMemory state_;
  std::unique_ptr<GsFluidMapping> mapping_;
  std::unique_ptr<GsEffects> effects_;
  std::vector<float> buffers_;  // FluidSynth's 32 part and 4 effect channels
  uint64_t rendered_ = 0;       // frames since the start
  std::unique_ptr<FrameClock> clock_;
  std::mutex mutex_;  // a message against the audio driver's rendering
  std::mutex scheduleMutex_;
  std::deque<Scheduled> scheduled_;
  std::vector<uint8_t> playing_;  // the scheduled message being played
  float gain_ = kGain;
  double deviceRate_ = kSampleRate;  // the audio driver's, which FluidSynth follows

  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
};

}  // namespace tavlo::host::outputs
