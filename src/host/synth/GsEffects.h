#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gs/GsMemory.h"

namespace tavlo::host::outputs {

// The effect stage after FluidSynth: it mixes the parts' dry sound with the
// reverb and chorus. Room 1-3, Hall 1-2, Plate and Chorus 1-4 are
// FluidSynth's own effects (given here, raised to a module's level);
// Delay, Panning Delay, Feedback Chorus, Flanger and the two Short Delays
// are delay lines of this stage, fed by the parts' sends. The pre-LPFs
// darken what each effect returns, the predelay holds the reverb's return
// back, and each effect sends to the other where that one is a delay line
// of this stage. Last, a limiter keeps the sum below full scale.
class GsEffects {
 public:
  static constexpr int kParts = gs::GsMemory::kParts;

  explicit GsEffects(double sampleRate);

  // Takes the system's effect values (after a data set or a reset).
  void Set(const gs::GsMemory& state);
  // Whether FluidSynth's reverb and chorus play for a reverb character and
  // a chorus macro (GsFluidMapping turns them on by this), and for the
  // values taken last.
  static bool FluidReverb(int character) { return character < 6; }
  static bool FluidChorus(int macro) { return macro < 4; }
  bool FluidReverb() const { return FluidReverb(character_); }
  bool FluidChorus() const { return FluidChorus(macro_); }

  struct Block {
    int frames = 0;
    // Each part's dry stereo sound: left of part p at 2p, right at 2p + 1.
    std::array<const float*, 2 * kParts> dry{};
    // FluidSynth's reverb and chorus returns, left and right.
    std::array<const float*, 2> reverb{};
    std::array<const float*, 2> chorus{};
    // What each part sends to the reverb and chorus, 0 to 1.
    std::array<float, kParts> reverbSend{};
    std::array<float, kParts> chorusSend{};
  };
  void Mix(const Block& block, float* __restrict left, float* __restrict right);

  // The Delay reverbs' echo time for a reverb time value, and the share of
  // each echo that comes back for a delay feedback value.
  static double DelaySeconds(int reverbTime);
  static double DelayFeedback(int value);
  // The pre-LPF's corner for its value (0: no filter).
  static double PreLpfHertz(int value);
  // How much louder FluidSynth's reverb returns here: a module's reverb is
  // far stronger than its at the same level.
  static constexpr float kFluidReverbGain = 4.0F;

 private:
  // Two one-pole low-passes in a row (12 dB an octave), per channel.
  struct LowPass {
    float coefficient = 1;  // 1: no filter
    float first = 0, second = 0;
    float Process(float x) {
      first += coefficient * (x - first);
      second += coefficient * (first - second);
      return second;
    }
  };
  // A delay line of a power-of-two length, read at a distance in frames.
  class Line {
   public:
    explicit Line(size_t frames);
    void Write(float x) {
      buffer_[at_] = x;
      at_ = (at_ + 1) & mask_;
    }
    // The sample written `distance` frames ago (1: the last one), between
    // whole frames by linear interpolation.
    float Read(float distance) const;
    void Clear();

   private:
    std::vector<float> buffer_;
    size_t mask_;
    size_t at_ = 0;
  };

  float MixChorus(float send, float& right);
  void MixReverb(float send, float& left, float& right);

  double rate_;
  int character_ = 4;
  int macro_ = 2;
  // Reverb: the delays' distance (frames), feedback and level.
  float reverbDelay_ = 1;
  float reverbFeedback_ = 0;
  float reverbLevel_ = 0;
  float chorusToReverb_ = 0;
  // Chorus of this stage: base distance and sweep (frames), LFO step per
  // frame, feedback, level.
  float chorusDelay_ = 1;
  float chorusSweep_ = 0;
  float chorusStep_ = 0;
  float chorusFeedback_ = 0;
  float chorusLevel_ = 0;
  float phase_ = 0;
  std::array<LowPass, 2> reverbLowPass_;
  std::array<LowPass, 2> chorusLowPass_;
  LowPass reverbSendLowPass_;
  LowPass chorusSendLowPass_;
  float predelay_ = 0;  // frames the reverb's return comes later
  float reverbToChorus_ = 0;
  float lastReverb_ = 0;  // the reverb's last return, in mono, for the chorus
  Line reverbLeft_, reverbRight_, chorusLeft_, chorusRight_, predelayLeft_, predelayRight_;
  float limiterGain_ = 1;
  float limiterRelease_;
};

}  // namespace tavlo::host::outputs
