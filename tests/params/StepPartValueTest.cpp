/*
 * Checks how a part value is stepped within its row's limits and how large a step is, without
 * running a screen. StepPartValue works out and returns the new value but leaves the model alone,
 * so the caller must store it. Beeps are counted by the machine and add up through a test, which
 * is why later expectations repeat or raise the earlier count.
 */
#include <gtest/gtest.h>

#include <memory>

#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/Pc98Key.h"
#include "midi/MessageText.h"
#include "params/EditingRules.h"

namespace tavlo::params {
namespace {

class StepTest : public testing::Test {
 protected:
  StepTest()
      : machine_(std::make_unique<host::VirtualClock>(),
                 std::make_unique<host::HeadlessFrontend>()),
        console_(machine_) {
    InitParameterModel(model_, templates_);
    SetPartialReserveLimit(model_, 24);
  }

  host::Machine machine_;
  console::Console console_;
  ParameterModel model_;
  midi::MessageTemplates templates_;
};

struct StepCase {
  int row;
  int start;
  int delta;
  int result;
  // Counts every limit that was hit, so a single step can beep twice.
  int beeps;
};

class StepPartValueTest : public StepTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepPartValueTest, ClampsToTheRowsLimitsWithABeepEach) {
  const StepCase& c = GetParam();
  // The tests use part 3, whose channel is on at the start-up values; a part without a channel
  // would be refused before the limits matter.
  model_.Value(c.row, 3) = static_cast<int16_t>(c.start);
  EXPECT_EQ(StepPartValue(model_, console_, 3, c.row, c.delta), c.result);
  EXPECT_EQ(machine_.BeepCount(), c.beeps);
  EXPECT_EQ(model_.Value(c.row, 3), c.start) << "the caller stores the result";
}

// Limits are inclusive: 79 + 1 = 80 is silent, while 80 + 1 = 81 is held to 80 with a beep.
// Likewise 0 + 127 reaches the velocity depth's limit without one.
INSTANTIATE_TEST_SUITE_P(
    Limits, StepPartValueTest,
    testing::Values(StepCase{Row::Cutoff, 80, 1, 80, 1}, StepCase{Row::Cutoff, 79, 1, 80, 0},
                    StepCase{Row::VibratoRate, 14, -1, 14, 1},
                    StepCase{Row::VibratoRate, 10, -20, 14, 2},  // below 0, then below 14
                    StepCase{Row::VibratoRate, 114, 10, 114, 1},
                    StepCase{Row::VelocityDepth, 5, -10, 0, 1},  // no 14 floor from row 9
                    StepCase{Row::VelocityDepth, 0, 127, 127, 0},
                    StepCase{Row::Program, 127, 1, 127, 1}, StepCase{Row::BendRange, 24, 1, 24, 1},
                    StepCase{Row::BendRange, 2, 10, 12, 0}, StepCase{Row::Volume, 100, -1, 99, 0}));

TEST_F(StepTest, ChannelOffRefusesRowsAboveElevenWithOneBeep) {
  model_.Value(Row::Channel, 3) = Row::ChannelOff;
  // Refused, so the stored 100 comes back instead of 105.
  EXPECT_EQ(StepPartValue(model_, console_, 3, Row::Volume, 5), 100);
  EXPECT_EQ(machine_.BeepCount(), 1);
  // Allowed although the channel is off: 64 + 1 = 65, and the beep count stays at 1.
  EXPECT_EQ(StepPartValue(model_, console_, 3, Row::VibratoRate, 1), 65);  // exclusives still
  EXPECT_EQ(machine_.BeepCount(), 1);
}

TEST_F(StepTest, ChannelOutsideTheSixteenIsOffToo) {
  // Neither value is one of channels 0 to 15, so each step is refused with one beep and pan stays
  // at 64.
  for (const int16_t channel : {int16_t{17}, int16_t{-1}}) {
    model_.Value(Row::Channel, 3) = channel;
    EXPECT_EQ(StepPartValue(model_, console_, 3, Row::Pan, 1), 64) << channel;
  }
  EXPECT_EQ(machine_.BeepCount(), 2);
}

TEST_F(StepTest, CurrentPartAndRow) {
  model_.currentPart = 2;
  model_.currentRow = Row::Cutoff;
  model_.Value(Row::Cutoff, 2) = 70;
  // Without a part and row, the step applies to the model's current ones: 70 + 5 = 75 for part 2's
  // cutoff.
  EXPECT_EQ(StepPartValue(model_, console_, 5), 75);
}

TEST_F(StepTest, StepSizeIsLargeWhileShiftIsHeld) {
  model_.largeStep = 10;
  console_.ScanKeyMatrix();
  EXPECT_EQ(StepSize(model_, console_), 1);
  machine_.Matrix().Set(host::Pc98Key::Shift, true);
  // StepSize goes by the console's scan of the key matrix, so each change of Shift is followed by
  // a new scan before it is asked again.
  console_.ScanKeyMatrix();
  EXPECT_EQ(StepSize(model_, console_), 10);
  machine_.Matrix().Set(host::Pc98Key::Shift, false);
  console_.ScanKeyMatrix();
  EXPECT_EQ(StepSize(model_, console_), 1);
}

}  // namespace
}  // namespace tavlo::params
