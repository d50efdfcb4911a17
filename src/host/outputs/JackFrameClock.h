#pragma once

#include <cstdint>

namespace tavlo::host::outputs {

// Turns times of JACK's clock into JACK frames by counting from one fixed
// origin: the first frame of the first cycle and the time that cycle woke.
// JACK's own estimate (jack_time_to_frames) starts over after an xrun and
// is off by milliseconds for seconds; counted frames stay on their frame.
// A sound card's clock may still run apart from the system's over a long
// time: when even the cycle that woke earliest in a second is off its
// counted frame by more than the allowance, the origin moves by that much,
// once.
class JackFrameClock {
 public:
  JackFrameClock(uint32_t rate, uint32_t allowance) : rate_(rate), allowance_(allowance) {}

  // Each cycle, with its first frame and the time it woke (microseconds).
  void Cycle(uint32_t frame, uint64_t woke);
  bool Started() const { return started_; }
  // The frame of a time; frames wrap as JACK's do.
  uint32_t FrameAt(uint64_t microseconds) const;

 private:
  uint32_t rate_;
  uint32_t allowance_;
  bool started_ = false;
  uint32_t originFrame_ = 0;
  uint64_t originMicroseconds_ = 0;
  // The first frame of the second under way, and the greatest offset of its
  // cycles (the one that woke earliest).
  uint32_t windowStart_ = 0;
  int64_t earliest_ = 0;
};

}  // namespace tavlo::host::outputs
