/*
 * Counts frames from an origin that Cycle must set before FrameAt means anything.
 */
#include "host/outputs/JackFrameClock.h"

namespace tavlo::host::outputs {

uint32_t JackFrameClock::FrameAt(uint64_t microseconds) const {
  // At 48000 Hz, 1000 us before the origin gives -48 frames.
  const auto since = static_cast<int64_t>(microseconds - originMicroseconds_);
  const int64_t scaled = since * static_cast<int64_t>(rate_);
  // Rounded to the nearest frame, before the origin as after it.
  const int64_t frames = (scaled + (scaled >= 0 ? 500000 : -500000)) / 1000000;
  return originFrame_ + static_cast<uint32_t>(frames);
}

void JackFrameClock::Cycle(uint32_t frame, uint64_t woke, bool idle) {
  // The unsigned difference stays right when the frame counter wraps.
  if (!started_ || (idle && frame - lastBusyFrame_ >= rate_)) {
    started_ = true;
    originFrame_ = frame;
    originMicroseconds_ = woke;
    lastBusyFrame_ = frame;
  }
  if (!idle) lastBusyFrame_ = frame;
}

}  // namespace tavlo::host::outputs
