#include "host/outputs/JackFrameClock.h"

#include <algorithm>
#include <limits>

namespace tavlo::host::outputs {

uint32_t JackFrameClock::FrameAt(uint64_t microseconds) const {
  const auto since = static_cast<int64_t>(microseconds - originMicroseconds_);
  const int64_t scaled = since * static_cast<int64_t>(rate_);
  // Rounded to the nearest frame, before the origin as after it.
  const int64_t frames = (scaled + (scaled >= 0 ? 500000 : -500000)) / 1000000;
  return originFrame_ + static_cast<uint32_t>(frames);
}

void JackFrameClock::Cycle(uint32_t frame, uint64_t woke) {
  if (!started_) {
    started_ = true;
    originFrame_ = frame;
    originMicroseconds_ = woke;
    windowStart_ = frame;
    earliest_ = std::numeric_limits<int64_t>::min();
    return;
  }
  // A cycle that woke late has a negative offset; the earliest of a second
  // is the one that tells where the frames are.
  const auto offset = static_cast<int64_t>(static_cast<int32_t>(frame - FrameAt(woke)));
  earliest_ = std::max(earliest_, offset);
  const uint32_t since = frame - windowStart_;
  if (since < rate_) return;
  if (earliest_ > static_cast<int64_t>(allowance_) || earliest_ < -static_cast<int64_t>(allowance_))
    originFrame_ += static_cast<uint32_t>(earliest_);
  windowStart_ = frame;
  earliest_ = std::numeric_limits<int64_t>::min();
}

}  // namespace tavlo::host::outputs
