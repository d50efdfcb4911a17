/*
 * Drives the controller screen with queued keys and checks the MIDI it sends, the text and pixels
 * it draws, its beeps and its writes to the player's table. A test changes model_ or host_, pushes
 * keys, calls RunScreen and reads the results, so the keys must be queued before the run. Later
 * runs use the same screen and model: edited values, the current part and the beep count carry
 * over, but the cursor starts again at the program column. Tests that compare sent bytes from two
 * runs call ClearSent between them.
 */
#include "ScreenFixture.h"
#include "params/ControllerScreen.h"
#include "params/ControllerTable.h"

namespace tavlo::params::testing {
namespace {

using Bytes = std::vector<uint8_t>;

class Part2ScreenTest : public ScreenFixture {
 protected:
  Part2ScreenTest() {
    // Entry n names program n - 1, as MIDI programs count from 0 and these tables from 1. The two
    // sets differ in text so that a drawn name tells which table it came from.
    for (int n = 1; n <= 128; ++n) {
      model_.names.toneNames000[n] = std::string("Capital ").append(std::to_string(n));
      model_.names.toneNames127[n] = std::string("Second ").append(std::to_string(n));
    }
  }
  void PushRepeated(const std::string& key, int count) {
    for (int i = 0; i < count; ++i) machine_.Stream().Push(key);
  }
  Part2Screen screen_{console_, model_, send_, host_};
};

TEST_F(Part2ScreenTest, VolumeRollUpAndHomeClr) {
  Push({kRight, kRollUp});
  RunScreen(screen_);
  // Volume starts at 100, so one step gives 101 = 0x65, sent as controller 7 on channel 0 for part
  // 1.
  EXPECT_EQ(Sent(), (Bytes{0xB0, 0x07, 0x65}));
  EXPECT_EQ(TextAt(9, 28, 3), "101");
  ClearSent();
  // The cursor is back at the program column, so this run needs its own kRight to reach the
  // volume.
  Push({kRight, kHomeClr, kF2});
  RunScreen(screen_);
  EXPECT_EQ(Sent(), (Bytes{0xB0, 0x07, 0x64}));
  EXPECT_EQ(TextAt(9, 28, 3), "100");
  EXPECT_EQ(AttributeAt(9, 28), console::kWhite);
}

TEST_F(Part2ScreenTest, ChangedValueShowsRedWhenTheCursorLeaves) {
  Push({kRight, kRollUp, kLeft});
  RunScreen(screen_);
  EXPECT_EQ(AttributeAt(9, 28), console::kRed);
  EXPECT_EQ(AttributeAt(9, 20), host::TextAttribute::Make(console::kYellow, true));
}

TEST_F(Part2ScreenTest, ProgramChangeRenamesTheTone) {
  // Two downs reach part 3, which is channel 2 and text row 8 + 3 = 11. Program 0 becomes 1 in the
  // message, while the screen counts from 1 and shows 2.
  Push({kDown, kDown, kRollUp, kF2});
  RunScreen(screen_);
  EXPECT_EQ(Sent(), (Bytes{0xC2, 0x01}));
  EXPECT_EQ(TextAt(11, 20, 3), "  2");
  EXPECT_EQ(TextAt(11, 5, 14), "Capital 2     ");
}

TEST_F(Part2ScreenTest, CompatibleBankOnPartFiveSendsTheSwitchFirst) {
  model_.Value(Row::Bank, 5) = 124;
  model_.Value(Row::Program, 5) = 3;
  PushRepeated(kDown, 4);
  PushRepeated(kRight, 5);
  Push({kRollUp, kF2});
  RunScreen(screen_);
  // Bank 124 goes up to 125 = 0x7D. The exclusive message comes first, then the bank as controller
  // 0 and program 3 again, both on channel 4. Its checksum 0x5C brings 0x10 + 0x00 + 0x10 + 0x04 =
  // 0x24 up to 0x80.
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x10, 0x04, 0x5C, 0xF7, 0xB4,
                           0x00, 0x7D, 0xC4, 0x03}));
  EXPECT_EQ(TextAt(13, 5, 14), "Second 4      ");
  EXPECT_EQ(AttributeAt(13, 5), console::kYellow);
}

TEST_F(Part2ScreenTest, QueuedRollUpsSendOneMessage) {
  Push({kRight});
  PushRepeated(kRollUp, 5);
  Push({kF2});
  RunScreen(screen_);
  // All five steps count, 100 + 5 = 105 = 0x69, but only the final value is sent.
  EXPECT_EQ(Sent(), (Bytes{0xB0, 0x07, 0x69}));
}

TEST_F(Part2ScreenTest, ColumnsWrap) {
  Push({kLeft});
  RunScreen(screen_);
  EXPECT_EQ(model_.currentRow, Row::BendRange);
  // From the program column, kLeft wraps to the bend range and kRight wraps back. If the run
  // resumed where the first one ended, these keys would finish on the bend range instead.
  Push({kLeft, kRight});
  RunScreen(screen_);
  EXPECT_EQ(model_.currentRow, Row::Program);
}

TEST_F(Part2ScreenTest, BendRangeStopsAtTwentyFour) {
  model_.Value(Row::BendRange, 1) = 24;
  Push({kLeft, kRollUp, kF2});
  RunScreen(screen_);
  EXPECT_EQ(model_.Value(Row::BendRange, 1), 24);
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(Part2ScreenTest, PartWithChannelOffCannotChange) {
  model_.Value(Row::Channel, 1) = Row::ChannelOff;
  Push({kRight, kRollUp, kF2});
  RunScreen(screen_);
  EXPECT_EQ(model_.Value(Row::Volume, 1), 100);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Part2ScreenTest, SoloPlaysThePartsTheCursorLeavesAtAThird) {
  model_.soloMode = true;
  Push({kDown, kF2});
  RunScreen(screen_);
  // Part 1 drops to 100 / 3 = 33 = 0x21 and part 2 gets its full 100. Only the message is scaled;
  // the model keeps 100, or the volume could not be restored later.
  EXPECT_EQ(Sent(), (Bytes{0xB0, 0x07, 0x21, 0xB1, 0x07, 0x64}));
  EXPECT_EQ(model_.Value(Row::Volume, 1), 100);
}

TEST_F(Part2ScreenTest, SoloToggle) {
  model_.currentPart = 3;
  Push({"/"});
  RunScreen(screen_);
  EXPECT_TRUE(model_.soloMode);
  EXPECT_EQ(TextAt(7, 66, 4), "SOLO");
  EXPECT_EQ(AttributeAt(7, 66), console::kWhite);
  Bytes on;
  // All channels are lowered first and part 3 is then raised on channel 2. The other order would
  // leave the solo part quiet too.
  for (int ch = 0; ch < 16; ++ch) on.insert(on.end(), {uint8_t(0xB0 + ch), 0x07, 0x21});
  on.insert(on.end(), {0xB2, 0x07, 0x64});
  EXPECT_EQ(Sent(), on);
  ClearSent();
  Push({"/"});
  RunScreen(screen_);
  EXPECT_FALSE(model_.soloMode);
  EXPECT_EQ(TextAt(7, 66, 4), "    ");
  Bytes off;
  for (int ch = 0; ch < 16; ++ch) off.insert(off.end(), {uint8_t(0xB0 + ch), 0x07, 0x64});
  EXPECT_EQ(Sent(), off);
}

TEST_F(Part2ScreenTest, SampleVelocityStopsAtTheEnds) {
  // Five steps reach 125 without a beep, so the sixth is the first one refused.
  PushRepeated("[", 5);
  RunScreen(screen_);
  EXPECT_EQ(model_.sampleVelocity, 125);
  EXPECT_EQ(Beeps(), 0);
  EXPECT_EQ(TextAt(7, 43, 3), "125");
  EXPECT_EQ(AttributeAt(7, 43), console::kYellow);
  Push({"["});
  RunScreen(screen_);
  EXPECT_EQ(model_.sampleVelocity, 125);
  EXPECT_EQ(Beeps(), 1);
  model_.sampleVelocity = 0;
  Push({"]"});
  RunScreen(screen_);
  EXPECT_EQ(model_.sampleVelocity, 0);
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(Part2ScreenTest, TabChoosesThePortWithTwoPlayerPortsAndOtherwiseDoesNothing) {
  // One port: the screen stays (the ROLL UP after TAB is its own), no beep.
  const std::string before = TextAt(7, 10, 3);
  Push({"\t", kRollUp, kF2});
  RunScreen(screen_);
  EXPECT_FALSE(model_.portB);
  EXPECT_EQ(TextAt(7, 10, 3), before);
  EXPECT_EQ(console_.LastKey(), kF2);
  EXPECT_EQ(Sent(), (Bytes{0xC0, 0x01}));
  EXPECT_EQ(Beeps(), 0);
  ClearSent();
  host_.versionWord = 0x4061;
  Push({"\t"});
  RunScreen(screen_);
  EXPECT_TRUE(model_.portB);
  EXPECT_EQ(TextAt(7, 10, 3), "[B]");
  Push({"\t"});
  RunScreen(screen_);
  EXPECT_EQ(TextAt(7, 10, 3), "[A]");
}

struct WriteBackCase {
  uint16_t version;
  bool portB;
  int part;
  int rights;  // from PC#
  int offset;  // -1: nothing written
};

class Part2WriteBackTest : public Part2ScreenTest,
                           public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(Part2WriteBackTest, WritesThePlayersControllerTable) {
  const WriteBackCase& c = GetParam();
  host_.versionWord = c.version;
  model_.portB = c.portB;
  // Runs start at part 1 and the program column, so part - 1 downs and the given rights reach the
  // cell under test.
  PushRepeated(kDown, c.part - 1);
  PushRepeated(kRight, c.rights);
  Push({kRollUp, kF2});
  RunScreen(screen_);
  if (c.offset < 0) {
    EXPECT_TRUE(host_.controllerWrites.empty());
  } else {
    ASSERT_EQ(host_.controllerWrites.size(), 1u);
    EXPECT_EQ(host_.controllerWrites[0].first, c.offset);
    EXPECT_EQ(host_.controllerWrites[0].second, model_.Value(Row::Program + c.rights, c.part));
  }
}

// Offsets grow by two bytes per part: part 3 is at 0x21 + 2 * 2 = 0x25. Port B lies 16 parts, or
// 32 bytes, further on, so part 2 there is at 0xC0 + 2 + 32 = 0xE2. Version words 0x3700 and
// 0x3701 sit on either side of the point where writing starts.
INSTANTIATE_TEST_SUITE_P(Offsets, Part2WriteBackTest,
                         ::testing::Values(WriteBackCase{0x3701, false, 1, 1, 0x40},
                                           WriteBackCase{0x3701, false, 3, 5, 0x21 + 4},
                                           WriteBackCase{0x4061, false, 1, 1, 0x80},
                                           WriteBackCase{0x4061, true, 2, 2, 0xC0 + 2 + 32},
                                           WriteBackCase{0x4061, false, 1, 6, -1},  // bend range
                                           WriteBackCase{0x3700, false, 1, 1, -1}));

TEST_F(Part2ScreenTest, HeaderGlyphOnlyForARecentPlayer) {
  host_.versionWord = 0x3666;
  // The older version is drawn first, since a glyph left on the console by the newer one could
  // spoil the negative check.
  ShowPart2Header(console_, model_, host_);
  EXPECT_NE(PixelAt(249, 131), console::kWhite);
  host_.versionWord = 0x3667;
  ShowPart2Header(console_, model_, host_);
  EXPECT_EQ(PixelAt(249, 131), console::kWhite);
  EXPECT_EQ(PixelAt(250, 131), console::kWhite);  // first step 98h: one to the right
}

TEST_F(Part2ScreenTest, HeaderShowsEveryValueAndName) {
  model_.Value(Row::Pan, 7) = 10;
  ShowPart2Header(console_, model_, host_);
  EXPECT_EQ(TextAt(8, 1, 22), " Ch                PC#");
  EXPECT_EQ(TextAt(15, 36, 3), " 10");
  // Pan 10 differs from its default of 64 and is red. Column 36 is the blank that pads the field,
  // so the colour is read at the first digit.
  EXPECT_EQ(AttributeAt(15, 37), console::kRed);
  EXPECT_EQ(TextAt(24, 20, 3), "  1");
  EXPECT_EQ(TextAt(24, 5, 14), "Capital 1     ");
  EXPECT_EQ(PixelAt(116, 110), console_.Roles().colPanel);
  EXPECT_EQ(PixelAt(300, 113), console_.Roles().colPanel);
}

}  // namespace
}  // namespace tavlo::params::testing
