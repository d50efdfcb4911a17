#include <gtest/gtest.h>

#include <cstdint>

#include "host/outputs/JackFrameClock.h"

namespace tavlo::host::outputs {
namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kPeriod = 256;

// The wake time of cycle n of a clock that wakes on time.
uint64_t WokeAt(uint64_t origin, uint64_t n) { return origin + n * kPeriod * 1000000 / kRate; }

TEST(JackFrameClock, CountsFramesFromTheFirstCycleAcrossTheWrap) {
  JackFrameClock clock(kRate);
  EXPECT_FALSE(clock.Started());
  const uint32_t origin = 0xFFFFFF00u;
  const uint64_t woke = 5000000;
  clock.Cycle(origin, woke, false);
  EXPECT_TRUE(clock.Started());
  EXPECT_EQ(clock.FrameAt(woke), origin);
  EXPECT_EQ(clock.FrameAt(woke + 1000000), origin + 48000);  // past the wrap
  EXPECT_EQ(clock.FrameAt(woke + 20833), origin + 1000);     // 999.98 frames, rounded
  EXPECT_EQ(clock.FrameAt(woke - 1000), origin - 48);        // before the origin
  EXPECT_EQ(clock.FrameAt(woke + 3600ull * 1000000), origin + 3600u * 48000);
}

// Late wake-ups, an xrun that skips a period, a cycle that comes 6 ms late,
// a server's times off for two seconds: the frames stay where they were
// counted.
TEST(JackFrameClock, LateCyclesAndSkippedFramesMoveNoFrame) {
  JackFrameClock clock(kRate);
  const uint64_t origin = 1000000;
  clock.Cycle(0, origin, false);
  const uint32_t before = clock.FrameAt(origin + 30000000);
  for (uint64_t n = 1; n < 48000 * 20 / kPeriod; ++n) {
    // From cycle 1000 on, the server has skipped a period: frames and time
    // are one period further.
    const uint64_t at = n < 1000 ? n : n + 1;
    uint64_t woke = WokeAt(origin, at);
    if (n % 7 == 0) woke += 900;  // a late wake-up
    if (n == 999) woke += 6000;   // the cycle that came late
    // Two seconds of a loaded server whose times say its frames ran ahead.
    if (n >= 2000 && n < 2000 + 2 * kRate / kPeriod) woke -= 12000;
    clock.Cycle(static_cast<uint32_t>(at * kPeriod), woke, false);
    ASSERT_EQ(clock.FrameAt(origin + 30000000), before) << "cycle " << n;
  }
}

// A sound card 1000 ppm fast against the system clock: while messages
// flow the frames stay counted from the one origin; after a second with
// nothing to send, the origin is taken again from the cycle then.
TEST(JackFrameClock, TakesTheOriginAgainAfterASecondWithNothingToSend) {
  JackFrameClock clock(kRate);
  clock.Cycle(0, 0, false);
  const auto wokeFast = [](uint64_t n) { return n * kPeriod * 999000 / kRate; };
  const uint32_t counted = clock.FrameAt(60000000);
  uint64_t n = 1;
  for (; n < 30 * kRate / kPeriod; ++n) {
    clock.Cycle(static_cast<uint32_t>(n * kPeriod), wokeFast(n), n % 2 == 0);
    ASSERT_EQ(clock.FrameAt(60000000), counted) << "cycle " << n;
  }
  clock.Cycle(static_cast<uint32_t>(n * kPeriod), wokeFast(n), false);
  // Under a second of silence (188 cycles of 256 frames make one): still
  // the same origin.
  const uint64_t busy = n;
  for (++n; (n - busy) * kPeriod < kRate; ++n)
    clock.Cycle(static_cast<uint32_t>(n * kPeriod), wokeFast(n), true);
  EXPECT_EQ(clock.FrameAt(60000000), counted);
  clock.Cycle(static_cast<uint32_t>(n * kPeriod), wokeFast(n), true);
  EXPECT_EQ(clock.FrameAt(wokeFast(n)), n * kPeriod);
  EXPECT_NE(clock.FrameAt(60000000), counted);
}

}  // namespace
}  // namespace tavlo::host::outputs
