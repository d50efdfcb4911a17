/*
 * Sums the parts' dry sound, adds a chorus and a reverb return frame by frame and limits the
 * result. Set turns the module's effect values into coefficients and distances in frames, which
 * Mix then uses for each block; both touch the same delay lines and filters without a lock, so the
 * caller must keep them apart. Within a frame the chorus comes first, so a reverb delay line here
 * takes it in the same frame, while the reverb reaches the chorus one frame later through
 * lastReverb_.
 */
#include "host/synth/GsEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavlo::host::outputs {
namespace {

// The longest reverb delay and chorus delay (with its sweep), in seconds.
constexpr double kLongestReverbDelay = 0.5;
constexpr double kLongestChorusDelay = 0.12;
constexpr double kLongestPredelay = 0.13;
// Where the limiter holds the peaks, and how fast it lets go.
constexpr float kLimit = 0.97F;
constexpr double kLimiterReleaseSeconds = 0.2;

// The two extra frames leave room for the second sample Read interpolates with, and a power of two
// lets a mask wrap the index: 0.12 s at 44100 Hz is 5292 frames, which gives 8192.
size_t PowerOfTwoAbove(double frames) {
  size_t size = 1;
  while (static_cast<double>(size) < frames + 2) size <<= 1;
  return size;
}

// A corner of 0 gives 1, which passes the input unchanged; 8000 Hz at a rate of 44100 gives about
// 0.68.
float OnePole(double hertz, double rate) {
  if (hertz <= 0) return 1;
  return static_cast<float>(1 - std::exp(-2 * std::numbers::pi * hertz / rate));
}

}  // namespace

GsEffects::Line::Line(size_t frames) : buffer_(frames), mask_(frames - 1) {}

// The distance must be at least 1, as 0 would reach the slot written next, which holds the oldest
// sample. The unsigned subtraction may wrap below zero; the mask brings it back into the buffer.
float GsEffects::Line::Read(float distance) const {
  const auto whole = static_cast<size_t>(distance);
  const float part = distance - static_cast<float>(whole);
  const float a = buffer_[(at_ - whole) & mask_];
  const float b = buffer_[(at_ - whole - 1) & mask_];
  return a + part * (b - a);
}

void GsEffects::Line::Clear() { std::fill(buffer_.begin(), buffer_.end(), 0.0F); }

GsEffects::GsEffects(double sampleRate)
    : rate_(sampleRate),
      reverbLeft_(PowerOfTwoAbove(kLongestReverbDelay * sampleRate)),
      reverbRight_(PowerOfTwoAbove(kLongestReverbDelay * sampleRate)),
      chorusLeft_(PowerOfTwoAbove(kLongestChorusDelay * sampleRate)),
      chorusRight_(PowerOfTwoAbove(kLongestChorusDelay * sampleRate)),
      predelayLeft_(PowerOfTwoAbove(kLongestPredelay * sampleRate)),
      predelayRight_(PowerOfTwoAbove(kLongestPredelay * sampleRate)),
      limiterRelease_(
          static_cast<float>(1 - std::exp(-1 / (kLimiterReleaseSeconds * sampleRate)))) {
  // Gives the levels and distances their values before the first data set.
  Set(gs::GsMemory());
}

// Runs from 0.02 s at 0 to about 0.44 s at 127, which has to stay within kLongestReverbDelay.
double GsEffects::DelaySeconds(int reverbTime) { return 0.02 + reverbTime * 0.0033; }

double GsEffects::DelayFeedback(int value) { return value / 127.0 * 0.9; }

// Each step lowers the corner by 32 percent: 1 gives 8000 Hz, 2 gives 5440 Hz, 7 about 791 Hz.
double GsEffects::PreLpfHertz(int value) {
  return value <= 0 ? 0 : 8000 * std::pow(0.68, value - 1);
}

// The filters' history, the sweep's phase and the limiter's gain carry on, so a data set during
// play does not restart them.
void GsEffects::Set(const gs::GsMemory& state) {
  const auto value = [&](uint16_t address) {
    return state.System(static_cast<gs::GsSystem>(address));
  };
  const int character = value(0x0131);
  const int macro = value(0x0138);
  // What a delay line of the other type still holds would sound as a
  // stray echo.
  if (character != character_) {
    reverbLeft_.Clear();
    reverbRight_.Clear();
  }
  if (macro != macro_) {
    chorusLeft_.Clear();
    chorusRight_.Clear();
  }
  character_ = character;
  macro_ = macro;

  const float reverbLowPass = OnePole(PreLpfHertz(value(0x0132)), rate_);
  for (LowPass& filter : reverbLowPass_) filter.coefficient = reverbLowPass;
  reverbSendLowPass_.coefficient = reverbLowPass;
  reverbLevel_ = value(0x0133) / 127.0F;
  reverbDelay_ = static_cast<float>(DelaySeconds(value(0x0134)) * rate_);
  reverbFeedback_ = static_cast<float>(DelayFeedback(value(0x0135)));
  reverbToChorus_ = value(0x0136) / 127.0F;
  // The predelay's lines are not written while it is off: what they hold
  // then is a return long past.
  const auto predelay = static_cast<float>(value(0x0137) / 1000.0 * rate_);
  if (predelay_ < 1 && predelay >= 1) {
    predelayLeft_.Clear();
    predelayRight_.Clear();
  }
  predelay_ = predelay;

  const float chorusLowPass = OnePole(PreLpfHertz(value(0x0139)), rate_);
  for (LowPass& filter : chorusLowPass_) filter.coefficient = chorusLowPass;
  chorusSendLowPass_.coefficient = chorusLowPass;
  chorusLevel_ = value(0x013A) / 127.0F;
  chorusFeedback_ = value(0x013B) / 127.0F * 0.9F;
  const double delay = value(0x013C) / 127.0, depth = value(0x013E) / 127.0;
  double baseMs = 0, sweepMs = 0;
  // Macros below 4 land in the default too, but Mix does not use these values for them. The
  // longest distance, 100 ms, has to fit kLongestChorusDelay.
  switch (macro) {
    case 4:  // Feedback Chorus
      baseMs = 1 + delay * 11;
      sweepMs = depth * 8;
      break;
    case 5:  // Flanger: a sweep short enough to comb the sound
      baseMs = 0.3 + delay * 2.7;
      sweepMs = depth * 4;
      break;
    default:  // the Short Delays: one echo, with or without repeats
      baseMs = 1 + delay * 99;
      break;
  }
  chorusDelay_ = static_cast<float>(baseMs / 1000 * rate_);
  chorusSweep_ = static_cast<float>(sweepMs / 1000 * rate_);
  // The sweep's cycles per frame: 0.05 Hz at 0, 7.67 Hz at 127.
  chorusStep_ = static_cast<float>((0.05 + value(0x013D) * 0.06) / rate_);
  chorusToReverb_ = value(0x013F) / 127.0F;
}

float GsEffects::MixChorus(float send, float& right) {
  const float sweep = 0.5F + 0.5F * std::sin(2 * std::numbers::pi_v<float> * phase_);
  phase_ += chorusStep_;
  if (phase_ >= 1) phase_ -= 1;
  // The two sides sweep against each other.
  const float left = chorusLeft_.Read(chorusDelay_ + chorusSweep_ * sweep);
  right = chorusRight_.Read(chorusDelay_ + chorusSweep_ * (1 - sweep));
  // The feedback is taken before the level, so the level does not change how fast the repeats
  // fade.
  chorusLeft_.Write(send + chorusFeedback_ * left);
  chorusRight_.Write(send + chorusFeedback_ * right);
  right *= chorusLevel_;
  return left * chorusLevel_;
}

void GsEffects::MixReverb(float send, float& left, float& right) {
  const float a = reverbLeft_.Read(reverbDelay_);
  if (character_ == 6) {  // Delay: each echo on both sides
    reverbLeft_.Write(send + reverbFeedback_ * a);
    left = right = a * reverbLevel_;
    return;
  }
  // Panning Delay: the echoes go left, right, left, ...
  const float b = reverbRight_.Read(reverbDelay_);
  // Only the left line takes the input, and each line feeds the other. With a feedback of 0.5 an
  // impulse of 1 returns as 1 on the left, 0.5 on the right, then 0.25 on the left.
  reverbLeft_.Write(send + reverbFeedback_ * b);
  reverbRight_.Write(reverbFeedback_ * a);
  left = a * reverbLevel_;
  right = b * reverbLevel_;
}

void GsEffects::Mix(const Block& block, float* __restrict left, float* __restrict right) {
  const int frames = block.frames;
  // The parts' sum in runs of a fixed length, which the compiler turns
  // into vector code.
  constexpr int kRun = 16;
  int at = 0;
  for (; at + kRun <= frames; at += kRun) {
    float sumLeft[kRun] = {}, sumRight[kRun] = {};
    for (int p = 0; p < kParts; ++p) {
      const float* __restrict l = block.dry[2 * p] + at;
      const float* __restrict r = block.dry[2 * p + 1] + at;
      for (int k = 0; k < kRun; ++k) {
        sumLeft[k] += l[k];
        sumRight[k] += r[k];
      }
    }
    std::copy(sumLeft, sumLeft + kRun, left + at);
    std::copy(sumRight, sumRight + kRun, right + at);
  }
  for (; at < frames; ++at) {
    float sumLeft = 0, sumRight = 0;
    for (int p = 0; p < kParts; ++p) {
      sumLeft += block.dry[2 * p][at];
      sumRight += block.dry[2 * p + 1][at];
    }
    left[at] = sumLeft;
    right[at] = sumRight;
  }
  const bool ownReverb = !FluidReverb(), ownChorus = !FluidChorus();
  // The sends of this stage's own effects: each part's sound, in mono.
  const auto send = [&](const std::array<float, kParts>& levels, int i) {
    float sum = 0;
    for (int p = 0; p < kParts; ++p)
      if (levels[p] > 0) sum += levels[p] * (block.dry[2 * p][i] + block.dry[2 * p + 1][i]);
    return 0.5F * sum;
  };
  // The filters' and the limiter's state in locals: the compiler cannot
  // tell them apart from the output otherwise.
  auto reverbLowPass = reverbLowPass_;
  auto chorusLowPass = chorusLowPass_;
  float limiterGain = limiterGain_;
  const float release = limiterRelease_;
  for (int i = 0; i < frames; ++i) {
    float chorusLeft = 0, chorusRight = 0;
    if (ownChorus) {
      const float in = send(block.chorusSend, i) + reverbToChorus_ * lastReverb_;
      chorusLeft = MixChorus(chorusSendLowPass_.Process(in), chorusRight);
    } else {
      // No level is applied here, as GsFluidMapping sets it in FluidSynth.
      chorusLeft = chorusLowPass[0].Process(block.chorus[0][i]);
      chorusRight = chorusLowPass[1].Process(block.chorus[1][i]);
    }
    float reverbLeft = 0, reverbRight = 0;
    if (ownReverb) {
      const float in =
          send(block.reverbSend, i) + 0.5F * chorusToReverb_ * (chorusLeft + chorusRight);
      MixReverb(reverbSendLowPass_.Process(in), reverbLeft, reverbRight);
    } else {
      reverbLeft = kFluidReverbGain * reverbLowPass[0].Process(block.reverb[0][i]);
      reverbRight = kFluidReverbGain * reverbLowPass[1].Process(block.reverb[1][i]);
    }
    // Below one frame the lines are bypassed, since Read needs a distance of at least 1.
    if (predelay_ >= 1) {
      predelayLeft_.Write(reverbLeft);
      predelayRight_.Write(reverbRight);
      reverbLeft = predelayLeft_.Read(predelay_);
      reverbRight = predelayRight_.Read(predelay_);
    }
    lastReverb_ = 0.5F * (reverbLeft + reverbRight);
    const float l = left[i] + chorusLeft + reverbLeft;
    const float r = right[i] + chorusRight + reverbRight;
    // The gain recovers slowly but drops at once, so the frame that exceeds the limit is already
    // held to it: a peak of 1.94 sets the gain to 0.5, and after 0.2 s without another it is back
    // to about 0.82. Both sides share one gain, which keeps the stereo balance.
    limiterGain += (1 - limiterGain) * release;
    if (const float peak = std::max(std::abs(l), std::abs(r)); peak * limiterGain > kLimit)
      limiterGain = kLimit / peak;
    left[i] = l * limiterGain;
    right[i] = r * limiterGain;
  }
  reverbLowPass_ = reverbLowPass;
  chorusLowPass_ = chorusLowPass;
  limiterGain_ = limiterGain;
}

}  // namespace tavlo::host::outputs
