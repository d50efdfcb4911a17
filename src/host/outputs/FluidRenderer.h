#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/outputs/MidiOutput.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace tavlo::host::outputs {

// The embedded FluidSynth synthesizer set up for GS: bank select in GS mode
// and device ID 10h (synth.device-id 16), without which it ignores GS
// exclusive messages. It natively understands only the GS reset and the
// rhythm-part assignment of them.
class FluidRenderer {
 public:
  static constexpr int kSampleRate = 44100;

  // Loads the SoundFonts in order; a later one takes precedence for the
  // presets it has (a GS supplement over a GM set).
  static std::unique_ptr<FluidRenderer> Open(const std::vector<std::string>& soundFonts,
                                             OutputStatus& status);
  // Sets the synthesizer up and checks that each file is a SoundFont, but
  // loads none yet: loading a large set takes a good part of a second.
  static std::unique_ptr<FluidRenderer> Create(const std::vector<std::string>& soundFonts,
                                               OutputStatus& status);
  // Loads the SoundFonts Create checked; may run on another thread.
  OutputStatus LoadSoundFonts();
  ~FluidRenderer();
  FluidRenderer(const FluidRenderer&) = delete;
  FluidRenderer& operator=(const FluidRenderer&) = delete;

  // Plays one whole message. A message the synthesizer cannot use is not an
  // error of the output: a sound module ignores it, too.
  void Play(std::span<const uint8_t> message);
  // Renders frames of interleaved 16-bit stereo.
  void Render(int frames, int16_t* interleaved);

  _fluid_hashtable_t* Settings() { return settings_; }
  _fluid_synth_t* Synth() { return synth_; }

 private:
  FluidRenderer() = default;

  std::vector<std::string> soundFonts_;

  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
};

}  // namespace tavlo::host::outputs
