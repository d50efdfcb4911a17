#include <gtest/gtest.h>

#include <cstdint>

#include "host/outputs/JackFrameClock.h"

namespace tavlo::host::outputs {
namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kPeriod = 256;
constexpr uint32_t kAllowance = 240;

// The wake time of cycle n of a clock that wakes on time.
uint64_t WokeAt(uint64_t origin, uint64_t n) { return origin + n * kPeriod * 1000000 / kRate; }

TEST(JackFrameClock, CountsFramesFromTheFirstCycleAcrossTheWrap) {
  JackFrameClock clock(kRate, kAllowance);
  EXPECT_FALSE(clock.Started());
  const uint32_t origin = 0xFFFFFF00u;
  const uint64_t woke = 5000000;
  clock.Cycle(origin, woke);
  EXPECT_TRUE(clock.Started());
  EXPECT_EQ(clock.FrameAt(woke), origin);
  EXPECT_EQ(clock.FrameAt(woke + 1000000), origin + 48000);  // past the wrap
  EXPECT_EQ(clock.FrameAt(woke + 20833), origin + 1000);     // 999.98 frames, rounded
  EXPECT_EQ(clock.FrameAt(woke - 1000), origin - 48);        // before the origin
  EXPECT_EQ(clock.FrameAt(woke + 3600ull * 1000000), origin + 3600u * 48000);
}

// Late wake-ups, an xrun that skips a period, a cycle that comes 6 ms late:
// the frames stay where they were counted.
TEST(JackFrameClock, LateCyclesAndSkippedFramesMoveNoFrame) {
  JackFrameClock clock(kRate, kAllowance);
  const uint64_t origin = 1000000;
  clock.Cycle(0, origin);
  const uint32_t before = clock.FrameAt(origin + 30000000);
  for (uint64_t n = 1; n < 48000 * 20 / kPeriod; ++n) {
    // From cycle 1000 on, the server has skipped a period: frames and time
    // are one period further.
    const uint64_t at = n < 1000 ? n : n + 1;
    uint64_t woke = WokeAt(origin, at);
    if (n % 7 == 0) woke += 900;  // a late wake-up
    if (n == 999) woke += 6000;   // the cycle that came late
    clock.Cycle(static_cast<uint32_t>(at * kPeriod), woke);
    ASSERT_EQ(clock.FrameAt(origin + 30000000), before) << "cycle " << n;
  }
}

// A sound card 1000 ppm fast against the system clock: once its frames are
// more than the allowance ahead of where they were counted, the origin moves
// by that much in one step, and frames stay on the card's clock.
TEST(JackFrameClock, FollowsAClockThatRunsApartInRareSteps) {
  JackFrameClock clock(kRate, kAllowance);
  const uint64_t origin = 0;
  clock.Cycle(0, origin);
  const auto wokeFast = [&](uint64_t n) { return origin + n * kPeriod * 999000 / kRate; };
  uint32_t lastMap = clock.FrameAt(60000000);
  int steps = 0;
  uint32_t frame = 0;
  for (uint64_t n = 1; n < 48000 * 60 / kPeriod; ++n) {
    frame += kPeriod;
    clock.Cycle(frame, wokeFast(n));
    const uint32_t map = clock.FrameAt(60000000);
    if (map != lastMap) {
      ++steps;
      EXPECT_GT(static_cast<int32_t>(map - lastMap), static_cast<int32_t>(kAllowance));
      lastMap = map;
    }
    // Never further off the card's frames than the allowance and a second's drift.
    const auto off = static_cast<int32_t>(frame - clock.FrameAt(wokeFast(n)));
    ASSERT_LE(std::abs(off), static_cast<int32_t>(kAllowance + 48)) << "cycle " << n;
  }
  // 60 s at 1000 ppm is 2880 frames: about one step for each 240.
  EXPECT_GE(steps, 9);
  EXPECT_LE(steps, 12);
}

}  // namespace
}  // namespace tavlo::host::outputs
