#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "params/PatchScreen.h"
#include "params/Temperaments.h"

namespace tavlo::testing {
namespace {

TEST(Temperaments, LinesAreReadByTheirNumberAndOnlyTheFirstEightCount) {
  std::array<params::Temperament, 5> t{};
  t[3].name = "stale";
  std::vector<std::string> lines = {
      "k   2  Two",
      "t   2   001 002 003 004 005 006 007 008 009 010 011 012 013 014 015 016",
      "t   0   099",
      "t   X   099",
      "t",
      "k   4",
      "t   4   -05 6x  12",
      "",
      "k   1  Ninth line, not read",
  };
  params::ReadTemperaments(lines, static_cast<int>(lines.size()), t);
  EXPECT_EQ(t[2].name, "Two");
  EXPECT_EQ(t[2].tunings[0], 1);
  EXPECT_EQ(t[2].tunings[15], 16);
  EXPECT_EQ(t[1].name, "");
  EXPECT_EQ(t[1].tunings, t[3].tunings);
  EXPECT_EQ(t[3].name, "");
  EXPECT_EQ(t[3].tunings[0], 64);
  EXPECT_EQ(t[4].name, "");
  EXPECT_EQ(t[4].tunings[0], 0);   // -5 held to 0
  EXPECT_EQ(t[4].tunings[1], 6);   // read up to the letter
  EXPECT_EQ(t[4].tunings[2], 12);  // spaces first
  EXPECT_EQ(t[4].tunings[3], 64);  // past the line's end
  // A count below the list's size leaves the rest unread.
  params::ReadTemperaments(lines, 1, t);
  EXPECT_EQ(t[2].name, "Two");
  EXPECT_EQ(t[2].tunings[0], 64);
}

class PatchWindowUnitTest : public params::testing::ScreenFixture {};

TEST_F(PatchWindowUnitTest, BendingPitchBarEndsAtX509) {
  params::PatchScreen screen(console_, model_, send_, host_);
  Push({params::testing::kRight});
  RunScreen(screen);  // the keys run out with the window open
  // The bar's box ends at 509, where the rest of the track begins.
  const int y = 168 + 16;  // row 1
  EXPECT_EQ(PixelAt(456, y), console_.Roles().colGroupB);
  EXPECT_EQ(PixelAt(508, y), console_.Roles().colGroupB);
  EXPECT_EQ(PixelAt(509, y), console_.Roles().colPanel);
  EXPECT_EQ(PixelAt(559, y), console_.Roles().colPanel);
}

TEST_F(PatchWindowUnitTest, StoredValuesOutsideTheDataRangeGoOutHeldTo7F) {
  // As a settings file might have left them (the opening sets modulation's
  // level to 0, so pitch bend's is the one to look at).
  model_.PatchControlTable[0][1] = 200;
  model_.PatchControlTable[3][params::kScaleTuningColumn] = 300;
  params::PatchScreen screen(console_, model_, send_, host_);
  Push({params::testing::kRight, "\r", params::testing::kLeft, params::testing::kLeft, "\r"});
  RunScreen(screen);
  const std::vector<uint8_t> expected = {
      0xB0, 0x01, 0x00,                                            // the opening's level 0
      0xE0, 0x00, 0x7F,                                            // RETURN: level 200 held
      0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x40, 0x40, 0x40,  // the scale, D# held
      0x40, 0x7F, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x30, 0xF7};
  EXPECT_EQ(Sent(), expected);
}

}  // namespace
}  // namespace tavlo::testing
