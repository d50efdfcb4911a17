/*
 * Runs the system screen with queued keys and checks the stored values, the display and the
 * exclusive messages sent. The roll keys change the working value of the current field, and cursor
 * keys store it and load that of the next field. Sending is held back while more roll keys are
 * queued, but a pending change still goes out when another key follows. Runs without a function
 * key end when the keys are used up.
 */
#include "ScreenFixture.h"
#include "params/SystemScreen.h"

namespace tavlo::params::testing {
namespace {

using Bytes = std::vector<uint8_t>;

class SystemScreenTest : public ScreenFixture {
 protected:
  // Working and stored value have to agree at the start, because the screen edits the first and
  // writes it over the second when it leaves the field.
  void StartOn(int field, int value) {
    model_.systemField = field;
    model_.systemWorkingValue = value;
    model_.SystemValues[field] = static_cast<int16_t>(value);
  }
  SystemScreen screen_{console_, model_, send_, host_};
};

TEST_F(SystemScreenTest, RollUpOnMasterVolumeSendsTheNewValue) {
  StartOn(kMasterVolume, 100);
  Push({kRollUp, kF2});
  RunScreen(screen_);
  // 0x65 is the new value 101. The byte after it is the checksum of address and data: 0x40 + 0x00
  // + 0x04 + 0x65 = 169, which is 41 modulo 128, and 128 - 41 = 87 = 0x57.
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x65, 0x57, 0xF7}));
  EXPECT_EQ(model_.SystemValues[kMasterVolume], 101);
  EXPECT_EQ(TextAt(2, 18, 3), "101");
  // White shows that the cursor highlight was removed on leaving.
  EXPECT_EQ(AttributeAt(2, 18), console::kWhite);
  EXPECT_EQ(console_.LastKey(), kF2);
}

struct LimitCase {
  int field;
  int start;
  bool up;
  int expected;
};

class SystemLimitTest : public SystemScreenTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SystemLimitTest, BeepsClampsAndStillSends) {
  const LimitCase& c = GetParam();
  StartOn(c.field, c.start);
  Push({c.up ? kRollUp : kRollDown, kF2});
  RunScreen(screen_);
  EXPECT_EQ(model_.SystemValues[c.field], c.expected);
  EXPECT_EQ(Beeps(), 1);
  ASSERT_EQ(Sent().size(), 11u);
  // Byte 8 holds the data, after the five header bytes and the three address bytes. A value held
  // at its limit is sent again all the same.
  EXPECT_EQ(Sent()[8], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, SystemLimitTest,
                         ::testing::Values(LimitCase{kMasterVolume, 127, true, 127},
                                           LimitCase{kReverbMacro, 0, false, 0},
                                           LimitCase{kReverbMacro, 7, true, 7},
                                           LimitCase{2, 0, false, 0}));

TEST_F(SystemScreenTest, ChorusMacroSetsItsFollowersButSendsOnlyTheMacro) {
  StartOn(kChorusMacro, 3);
  Push({kRollUp, kF2});
  RunScreen(screen_);
  // One message for macro 4; the four follower values below change on the screen without messages
  // of their own.
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x38, 0x04, 0x03, 0xF7}));
  EXPECT_EQ(TextAt(4, 32, 18), "04:Feedback Chorus");
  EXPECT_EQ(TextAt(5, 37, 3), " 64");  // level
  EXPECT_EQ(TextAt(5, 47, 3), " 64");  // feedback
  EXPECT_EQ(TextAt(6, 37, 3), "127");  // delay
  EXPECT_EQ(TextAt(6, 47, 3), " 24");  // depth
}

TEST_F(SystemScreenTest, QueuedRollUpsSendOneMessageWithTheLastValue) {
  StartOn(kMasterVolume, 100);
  Push({kRollUp, kRollUp, kRollUp, kRollUp, kRollUp, kF2});
  RunScreen(screen_);
  // Five steps from 100 give 105 = 0x69, with none of the values between sent.
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x69, 0x53, 0xF7}));
}

TEST_F(SystemScreenTest, ChangeFollowedAtOnceByAnotherKeyIsStillSent) {
  StartOn(kMasterVolume, 100);
  Push({kRollUp, kF2});  // both queued before the screen runs
  RunScreen(screen_);
  ASSERT_EQ(Sent().size(), 11u);
  EXPECT_EQ(Sent()[8], 101);
}

TEST_F(SystemScreenTest, CursorWrapsBetweenFirstAndLastField) {
  StartOn(0, 4);
  Push({kUp});
  RunScreen(screen_);
  EXPECT_EQ(model_.systemField, kMasterVolume);
  // The start-up master volume, loaded as the working value on arrival.
  EXPECT_EQ(model_.systemWorkingValue, 127);
  EXPECT_EQ(AttributeAt(2, 18), host::TextAttribute::Make(console::kYellow, true));
  // The second run starts on the field where the first stopped. Wrapping back to field 0 brings up
  // the 4 stored by StartOn.
  Push({kDown});
  RunScreen(screen_);
  EXPECT_EQ(model_.systemField, 0);
  EXPECT_EQ(TextAt(4, 3, 18), "04:Hall 2         ");
  EXPECT_EQ(AttributeAt(4, 3), host::TextAttribute::Make(console::kYellow, true));
}

TEST_F(SystemScreenTest, MovingAwayStoresTheWorkingValue) {
  model_.systemField = 2;
  // StartOn is not used, so that the working value differs from the stored one and the move has
  // something to save.
  model_.systemWorkingValue = 99;  // edited, not yet stored
  Push({kRight});
  RunScreen(screen_);
  EXPECT_EQ(model_.SystemValues[2], 99);
  EXPECT_EQ(model_.systemField, 3);
}

}  // namespace
}  // namespace tavlo::params::testing
