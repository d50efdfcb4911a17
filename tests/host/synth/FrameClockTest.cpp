#include <gtest/gtest.h>

#include "host/synth/FrameClock.h"

namespace tavlo::host::outputs {
namespace {

using std::chrono::microseconds;

constexpr double kRate = 48000;
constexpr int kCycle = 1024;  // 21.333 ms
const FrameClock::TimePoint kStart{std::chrono::seconds(1000)};

// Cycle n woke `late` microseconds after its frames were due.
void Wake(FrameClock& clock, int n, int late) {
  const auto due = kStart + microseconds(static_cast<int64_t>(n * kCycle * 1e6 / kRate));
  clock.Cycle(due + microseconds(late), static_cast<uint64_t>(n) * kCycle, kCycle);
}

// A time maps to the frame one cycle and the margin after it, counted from
// the earliest wake-up; later wake-ups do not move it.
TEST(FrameClockTest, TheEarliestWakeUpSetsTheStart) {
  FrameClock clock(kRate);
  const int lateness[] = {900, 300, 2500, 40, 700, 40, 1200};
  for (int n = 0; n < 7; ++n) Wake(clock, n, lateness[n]);
  const auto latency = static_cast<int64_t>(kCycle + FrameClock::kMarginSeconds * kRate);
  // 40 us late: two frames early.
  EXPECT_EQ(clock.FrameOf(kStart), latency - 2);
  EXPECT_EQ(clock.FrameOf(kStart + std::chrono::milliseconds(100)), latency - 2 + 4800);
}

// A stream that skipped (a wake-up more than a cycle and the margin late)
// starts the estimate anew; smaller lateness only creeps it.
TEST(FrameClockTest, AnXrunMovesTheStartAndJitterDoesNot) {
  FrameClock clock(kRate);
  for (int n = 0; n < 10; ++n) Wake(clock, n, 0);
  const int64_t before = clock.FrameOf(kStart);
  for (int n = 10; n < 20; ++n) Wake(clock, n, 20000);  // 20 ms late, ten times
  EXPECT_NEAR(static_cast<double>(clock.FrameOf(kStart)), static_cast<double>(before), 1);
  Wake(clock, 20, 60000);  // the stream lost 60 ms
  EXPECT_NEAR(static_cast<double>(before - clock.FrameOf(kStart)), 0.06 * kRate, 1);
}

}  // namespace
}  // namespace tavlo::host::outputs
