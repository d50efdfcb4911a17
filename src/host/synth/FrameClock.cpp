/*
 * Estimates when frame 0 was due from the driver's wake-ups, and turns message times into frame
 * numbers by that estimate.
 */
#include "host/synth/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace tavlo::host::outputs {
namespace {

constexpr double kCreep = 1e-4;

double Seconds(FrameClock::TimePoint time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

}  // namespace

void FrameClock::Cycle(TimePoint now, uint64_t first, int frames) {
  const double cycle = frames / rate_;
  const double start = Seconds(now) - static_cast<double>(first) / rate_;
  if (!started_ || start < start_ || start - start_ > cycle + kMarginSeconds) {
    start_ = start;
  } else {
    // A 441-frame cycle at 44100 Hz lasts 10 ms, so the start moves later by at most 1
    // microsecond.
    start_ += std::min(start - start_, cycle * kCreep);
  }
  started_ = true;
  latency_ = std::max(latency_, cycle + kMarginSeconds);
}

int64_t FrameClock::FrameOf(TimePoint meant) const {
  return static_cast<int64_t>(std::floor((Seconds(meant) + latency_ - start_) * rate_ + 0.5));
}

}  // namespace tavlo::host::outputs
