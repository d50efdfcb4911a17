/*
 * Tests the screen that edits the sound values of each part and sends them as exclusive messages,
 * along with the functions that draw its header and values. Queued keys move a cursor over parts
 * and rows; RunScreen consumes them, and the tests then compare the model, the sent bytes and the
 * drawn cells. Rows 1 to 8 form the first page and rows 9 to 11 the second. A run starts at row 1,
 * so n rights end on row n + 1 as long as n is at most 10.
 */
#include "ScreenFixture.h"
#include "params/ControllerTable.h"
#include "params/ExclusiveScreen.h"
#include "params/ExclusiveTable.h"

namespace tavlo::params::testing {
namespace {

using Bytes = std::vector<uint8_t>;

class Part1ScreenTest : public ScreenFixture {
 protected:
  // Built from members of the base class, which exist before it. Tests change model_ afterwards
  // and expect the screen to see the new values.
  Part1Screen screen_{console_, model_, send_, host_};
};

TEST_F(Part1ScreenTest, RollUpOnVibratoRateSendsAndShowsTheChange) {
  Push({kRollUp, kF2});
  RunScreen(screen_);
  // Byte 6 holds the part's block digit, byte 7 the address of the value and byte 8 the value
  // itself, 65 = 0x41. For the checksum, 0x40 + 0x11 + 0x30 + 0x41 = 0xC2, whose low seven bits
  // are 0x42, and 0x80 - 0x42 = 0x3E.
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x30, 0x41, 0x3E, 0xF7}));
  EXPECT_EQ(TextAt(9, 12, 3), " 65");
  EXPECT_EQ(AttributeAt(9, 13), console::kRed);
  EXPECT_EQ(AttributeAt(9, 20), console::kWhite);  // depth, still 64
  EXPECT_EQ(console_.LastKey(), kF2);
}

TEST_F(Part1ScreenTest, CursorCellIsHighlightedWhileWaiting) {
  Push({kDown, kRight});
  RunScreen(screen_);
  EXPECT_EQ(model_.currentPart, 2);
  EXPECT_EQ(model_.currentRow, 2);
  EXPECT_EQ(AttributeAt(10, 20), host::TextAttribute::Make(console::kYellow, true));
  EXPECT_EQ(AttributeAt(9, 12), console::kWhite);
}

// Here start already lies at the end of the row's range, so a step in the given direction must
// leave the value alone and beep once.
struct LimitCase {
  int row;
  int start;
  bool up;
  int expected;
};

class Part1LimitTest : public Part1ScreenTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Part1LimitTest, BeepsAndClamps) {
  const LimitCase& c = GetParam();
  model_.Value(c.row, 1) = static_cast<int16_t>(c.start);
  // Row - 1 rights lead from row 1 to the row under test; VibratoRate needs none.
  for (int i = 1; i < c.row; ++i) machine_.Stream().Push(kRight);
  Push({c.up ? kRollUp : kRollDown, kF2});
  RunScreen(screen_);
  EXPECT_EQ(model_.Value(c.row, 1), c.expected);
  EXPECT_EQ(Beeps(), 1);
}

INSTANTIATE_TEST_SUITE_P(Limits, Part1LimitTest,
                         ::testing::Values(LimitCase{Row::Cutoff, 80, true, 80},
                                           LimitCase{Row::VibratoRate, 14, false, 14},
                                           LimitCase{Row::Release, 14, false, 14},
                                           LimitCase{Row::Resonance, 114, true, 114},
                                           LimitCase{Row::VelocityDepth, 0, false, 0},
                                           LimitCase{Row::VelocityOffset, 127, true, 127}));

TEST_F(Part1ScreenTest, RightFromRowEightShowsPageTwo) {
  for (int i = 0; i < 8; ++i) machine_.Stream().Push(kRight);
  RunScreen(screen_);
  EXPECT_EQ(model_.currentRow, Row::VelocityDepth);
  EXPECT_EQ(TextAt(7, 51, 24), "VELOCITY SENSE   PARTIAL");
  EXPECT_EQ(TextAt(8, 51, 25), "Depth   Offset   RESERVE ");
  EXPECT_EQ(TextAt(18, 68, 3), "  6");  // part 10's partial reserve
  EXPECT_EQ(AttributeAt(18, 70), console::kRed);
}

TEST_F(Part1ScreenTest, PagesWrapBothWays) {
  // 11 x right: rows 2..9 then 10, 11, wrap to 9; then left: 8 (page 1), 0 -> 8.
  for (int i = 0; i < 11; ++i) machine_.Stream().Push(kRight);
  RunScreen(screen_);
  EXPECT_EQ(model_.currentRow, Row::VelocityDepth);
  // Changed between the runs, so that coming back from page two also proves page one is redrawn
  // with current values. Part 3 is on text row 8 + 3 = 11.
  model_.Value(Row::Attack, 3) = 70;
  Push({kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kLeft});
  RunScreen(screen_);
  EXPECT_EQ(model_.currentRow, Row::Release);
  EXPECT_EQ(TextAt(7, 51, 24), "    TVF&TVA Env.      =>");
  EXPECT_EQ(TextAt(11, 52, 3), " 70");
  EXPECT_EQ(AttributeAt(11, 53), console::kRed);
  Push({kLeft});
  RunScreen(screen_);
  EXPECT_EQ(model_.currentRow, Row::Release);
}

TEST_F(Part1ScreenTest, PartialReserveSumIsHeldToTheLimit) {
  for (int i = 0; i < 10; ++i) machine_.Stream().Push(kRight);
  // The default reserves already add up to 24, so one more is refused with a beep.
  Push({kRollUp});
  RunScreen(screen_);
  EXPECT_EQ(model_.Value(Row::PartialReserve, 1), 2);
  EXPECT_EQ(Beeps(), 1);
  for (int i = 0; i < 10; ++i) machine_.Stream().Push(kRight);
  // Lowering part 1 brings the sum to 23, which lets part 2 go from 2 to 3 and fills it to 24
  // again. Raising part 2 first would be refused.
  Push({kRollDown, kDown, kRollUp, kF2});
  RunScreen(screen_);
  EXPECT_EQ(model_.Value(Row::PartialReserve, 1), 1);
  EXPECT_EQ(model_.Value(Row::PartialReserve, 2), 3);
  EXPECT_EQ(Beeps(), 1);
  // Reserve edits change only the model here; no message goes out for them.
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Part1ScreenTest, PartialReserveAtTheTopOfItsRangeIsNotRaised) {
  // This is the largest int16_t, so the step has to be refused before the sum is stored: 32768
  // would not fit.
  model_.Value(Row::PartialReserve, 1) = 32767;  // as a file could load
  for (int i = 0; i < 10; ++i) machine_.Stream().Push(kRight);
  Push({kRollUp, kF2});
  RunScreen(screen_);
  EXPECT_EQ(model_.Value(Row::PartialReserve, 1), 32767);
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(Part1ScreenTest, HomeClrRestoresAndSendsEvenWithKeysQueued) {
  model_.Value(Row::VibratoDepth, 1) = 70;
  Push({kRight, kHomeClr, kDown, kF2});
  RunScreen(screen_);
  EXPECT_EQ(model_.Value(Row::VibratoDepth, 1), 64);
  // The restored 64 = 0x40 is sent although kDown and kF2 already wait behind kHomeClr.
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x31, 0x40, 0x3E, 0xF7}));
  EXPECT_EQ(console_.LastKey(), kF2);
}

TEST_F(Part1ScreenTest, HomeClrOnPartialReserveBeeps) {
  for (int i = 0; i < 10; ++i) machine_.Stream().Push(kRight);
  Push({kHomeClr, kF2});
  RunScreen(screen_);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(model_.Value(Row::PartialReserve, 1), 2);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Part1ScreenTest, PartsUseTheirBlockDigit) {
  // Up from part 1 wraps to 16 (block F); six more reach part 10 (block 0).
  Push({kUp, kRollUp});
  for (int i = 0; i < 6; ++i) machine_.Stream().Push(kUp);
  Push({kRollUp, kF2});
  RunScreen(screen_);
  // Two messages of 11 bytes each: index 6 is the block byte of the first, and 11 + 6 = 17 that of
  // the second.
  ASSERT_EQ(Sent().size(), 22u);
  EXPECT_EQ(Sent()[6], 0x1F);
  EXPECT_EQ(Sent()[17], 0x10);
}

TEST_F(Part1ScreenTest, QueuedRollUpsSendOneMessage) {
  // Each step drops up to two queued copies of its key: 9 keys make 4 steps.
  for (int i = 0; i < 9; ++i) machine_.Stream().Push(kRollUp);
  RunScreen(screen_);
  ASSERT_EQ(Sent().size(), 11u);
  EXPECT_EQ(Sent()[8], model_.Value(Row::VibratoRate, 1));
  // Four steps from 64 give 68. The single message has to carry this last value, or the receiver
  // and the screen would disagree.
  EXPECT_EQ(model_.Value(Row::VibratoRate, 1), 68);
}

TEST_F(Part1ScreenTest, AKeyBehindQueuedRollUpsIsNotDropped) {
  Push({kRollUp, kRollUp, kF4});
  RunScreen(screen_);
  // Dropping queued copies must stop at the first different key, or kF4 would be lost. The sent
  // value is compared with the model because the number of steps is not the point here.
  EXPECT_EQ(console_.LastKey(), kF4);
  ASSERT_EQ(Sent().size(), 11u);
  EXPECT_EQ(Sent()[8], model_.Value(Row::VibratoRate, 1));
}

TEST_F(Part1ScreenTest, GraphFollowsTheCurrentPartOnceNoKeyWaits) {
  model_.Value(Row::Attack, 2) = 30;  // rise ends at x = 430 + 10
  Push({kDown});
  RunScreen(screen_);
  EXPECT_EQ(PixelAt(440, 32), 2);
  // An attack of 30 ends 10 to the right of 430, a third of the value. On that scale the default
  // 64 of part 1 would end at 430 + 21 = 451, so this pixel shows that the old curve is not there.
  EXPECT_NE(PixelAt(451, 32), 2);
}

TEST_F(Part1ScreenTest, ClearsTheWholeToneNameFieldOfPart2) {
  for (int n = 1; n <= 128; ++n) model_.names.toneNames000[n] = "Fourteen Chars";
  // Draws names across columns 5 to 18 as leftovers for the other screen to clear.
  ShowPart2Header(console_, model_, host_);
  ASSERT_EQ(TextAt(9, 5, 14), "Fourteen Chars");
  RunScreen(screen_);
  for (int row = 9; row <= 24; ++row) {
    if (row == 18) continue;  // part 10 shows its drum kit, not a tone
    // Columns 12 to 14 hold the vibrato rate, so the old name is looked for on both sides of that
    // value.
    EXPECT_EQ(TextAt(row, 5, 6), "      ") << row;
    EXPECT_EQ(TextAt(row, 18, 1), " ") << row;
  }
}

TEST_F(Part1ScreenTest, HeaderShowsPartNumbersAndBand) {
  ShowPart1Header(console_, model_);
  EXPECT_EQ(TextAt(7, 1, 5), " Part");
  EXPECT_EQ(TextAt(9, 1, 3), "  1");
  EXPECT_EQ(TextAt(24, 1, 3), " 16");
  EXPECT_EQ(AttributeAt(24, 3), console::kCyan);
  EXPECT_EQ(PixelAt(100, 110), console_.Roles().colRhythm);
  EXPECT_EQ(PixelAt(81, 110), console_.Roles().colPanel);
  EXPECT_EQ(PixelAt(384, 98), console_.Roles().colPanel);
}

TEST_F(Part1ScreenTest, MainScreenValuesAreAllWhite) {
  model_.Value(Row::Decay, 4) = 30;
  ShowPart1Values(console_, model_);
  EXPECT_EQ(TextAt(12, 60, 3), " 30");
  // Decay 30 differs from the default of 64, yet stays white until the third argument asks for
  // changed values in red.
  EXPECT_EQ(AttributeAt(12, 61), console::kWhite);
  ShowPart1Values(console_, model_, true);
  EXPECT_EQ(AttributeAt(12, 61), console::kRed);
}

}  // namespace
}  // namespace tavlo::params::testing
