#pragma once

#include <chrono>
#include <cstdint>

namespace tavlo::host::outputs {

// Where a time falls in an audio stream that an audio driver pulls in
// cycles: the stream's frames counted from its first, against the steady
// clock. Each cycle wakes a little after its frames are due, never before,
// so the earliest wake-up (each frame count taken back to the stream's
// start) is the best estimate of when the stream started; it may only
// creep later as fast as two clocks part (100 ppm), or jump when the
// stream itself skipped (a wake-up more than a cycle late: an xrun).
// A time maps to a frame one cycle and a margin after it, so a message
// sent at its time still meets the cycle that plays it.
class FrameClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr double kMarginSeconds = 0.01;

  explicit FrameClock(double rate) : rate_(rate) {}

  // A cycle of `frames` frames, the first at frame `first`, woke at now.
  void Cycle(TimePoint now, uint64_t first, int frames);
  bool Started() const { return started_; }
  // The frame for a time (it may be before the current cycle: late).
  int64_t FrameOf(TimePoint meant) const;
  double Rate() const { return rate_; }

 private:
  double rate_;
  bool started_ = false;
  double start_ = 0;    // steady seconds of frame 0
  double latency_ = 0;  // one cycle and the margin, in seconds
};

}  // namespace tavlo::host::outputs
