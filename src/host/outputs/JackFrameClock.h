#pragma once

#include <cstdint>

namespace tavlo::host::outputs {

// Turns times of JACK's clock into JACK frames by counting from one fixed
// origin: the first frame of a cycle and the time that cycle woke (read by
// the cycle itself). JACK's own estimate (jack_time_to_frames) starts over
// after an xrun and is off by milliseconds for seconds; counted frames stay
// on their frame, and a late cycle takes what came due meanwhile at its
// first frame. While messages flow, the origin stays; after a second with
// nothing to send (a pause, between songs) it is taken again, so that a
// sound card whose clock runs apart from the system's over hours puts no
// song off its time.
class JackFrameClock {
 public:
  explicit JackFrameClock(uint32_t rate) : rate_(rate) {}

  // Each cycle, with its first frame, the time it woke (microseconds) and
  // whether it had nothing to send.
  void Cycle(uint32_t frame, uint64_t woke, bool idle);
  bool Started() const { return started_; }
  // The frame of a time; frames wrap as JACK's do.
  uint32_t FrameAt(uint64_t microseconds) const;

 private:
  uint32_t rate_;
  bool started_ = false;
  uint32_t originFrame_ = 0;
  uint64_t originMicroseconds_ = 0;
  uint32_t lastBusyFrame_ = 0;  // the first frame of the last cycle that sent
};

}  // namespace tavlo::host::outputs
