/*
 * Checks the part graphs pixel by pixel after DrawPartGraph and DrawPartBars have drawn them from
 * the model. Coordinates are absolute, with y growing downwards, so a higher value has a smaller
 * y; BarX and BarY turn a part and a panel row into such coordinates. Expected colours are partly
 * palette numbers and partly the console's roles.
 */
#include "ScreenFixture.h"
#include "params/PartGraph.h"

namespace tavlo::params::testing {
namespace {

constexpr int kLine = 2;

class PartGraphTest : public ScreenFixture {
 protected:
  int PanelPixelsOf(int colour) const {
    // Both bounds belong to the panel, so the count covers 170 by 64 pixels.
    int count = 0;
    for (int y = kGraphTop; y <= kGraphBottom; ++y)
      for (int x = kGraphLeft; x <= kGraphRight; ++x) count += PixelAt(x, y) == colour;
    return count;
  }
  // Bars: absolute x of part p's left column, y of a panel-relative row.
  static int BarX(int part) { return kGraphLeft + 45 + 7 * (part - 1); }
  // Row 62 is the base of the bars and row 14 the top of their track, which leaves 48 rows of
  // height above the base.
  static int BarY(int relative) { return kGraphTop + relative; }
};

struct EnvelopeCase {
  int cutoff;
  std::array<std::pair<int, int>, 5> vertices;
};

class EnvelopeTest : public PartGraphTest, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeTest, PolylinePassesTheVertices) {
  model_.Value(Row::Cutoff, 1) = static_cast<int16_t>(GetParam().cutoff);
  DrawPartGraph(console_, model_, 1, Row::VibratoRate);
  for (const auto& [x, y] : GetParam().vertices) EXPECT_EQ(PixelAt(x, y), kLine) << x << "," << y;
  const auto& v = GetParam().vertices;
  // Halfway between the third and fourth vertex, which share a y. For cutoff 64 that is x 484 at y
  // 56.
  EXPECT_EQ(PixelAt((v[2].first + v[3].first) / 2, v[2].second), kLine);  // sustain
  // Three pixels above the third vertex the line has already passed further left, so the
  // background must show there.
  EXPECT_EQ(PixelAt(v[2].first, v[2].second - 3), 8);                     // cleared fill
}

// A lower cutoff flattens the curve: from 64 to 14 the peak drops from y 32 to 68 and the sustain
// from 56 to 73.
INSTANTIATE_TEST_SUITE_P(
    Cutoffs, EnvelopeTest,
    ::testing::Values(EnvelopeCase{64, {{{430, 78}, {451, 32}, {472, 56}, {497, 56}, {518, 78}}}},
                      EnvelopeCase{14, {{{430, 78}, {451, 68}, {472, 73}, {497, 73}, {518, 77}}}}));

TEST_F(PartGraphTest, VelocitySenseLineRisesWithDepth) {
  DrawPartGraph(console_, model_, 1, Row::VelocityDepth);
  EXPECT_EQ(PixelAt(420, 80), kLine);
  EXPECT_EQ(PixelAt(505, 48), kLine);
  model_.Value(Row::VelocityDepth, 1) = 0;
  model_.Value(Row::VelocityOffset, 1) = 0;
  DrawPartGraph(console_, model_, 1, Row::VelocityDepth);
  EXPECT_EQ(PanelPixelsOf(kLine), 0);
  // With depth and offset at 0 the whole panel is background, which also shows that the second
  // drawing cleared the line of the first.
  EXPECT_EQ(PanelPixelsOf(8), 170 * 64);
}

TEST_F(PartGraphTest, HeaderSeparatorShowsOnlyOnPageTwo) {
  DrawPartGraph(console_, model_, 1, Row::VibratoRate);
  EXPECT_EQ(PixelAt(520, 110), console_.Roles().colRhythm);
  DrawPartGraph(console_, model_, 1, Row::PartialReserve);
  EXPECT_EQ(PixelAt(521, 110), console_.Roles().colPanel);
}

TEST_F(PartGraphTest, VolumeBarsStandAboveTheirBase) {
  model_.Value(Row::Volume, 16) = 0;
  DrawPartBars(console_, model_, Row::Volume, true);
  const auto& roles = console_.Roles();
  for (int p = 1; p <= 15; ++p) {
    for (int x = BarX(p); x <= BarX(p) + 5; ++x) {
      EXPECT_EQ(PixelAt(x, BarY(62)), roles.colDim);
      // A level of 100 gives 100 * 48 / 127 = 37 rows above the base in whole numbers, so row 25
      // is the bar's top and row 24 is empty track.
      EXPECT_EQ(PixelAt(x, BarY(62 - 37)), roles.colDim);
      EXPECT_EQ(PixelAt(x, BarY(62 - 38)), roles.colMark);
    }
    EXPECT_EQ(PixelAt(BarX(p) + 6, BarY(40)), 9);  // the gap between bars
  }
  EXPECT_EQ(PixelAt(BarX(16), BarY(62)), roles.colDim);  // 0 is one pixel row
  EXPECT_EQ(PixelAt(BarX(16), BarY(61)), roles.colMark);
  EXPECT_EQ(PixelAt(BarX(16), BarY(14)), roles.colMark);
}

TEST_F(PartGraphTest, FullBarsStayInTheirTrack) {
  model_.Value(Row::Volume, 2) = 127;
  // Unlimited, 200 would give 75 rows and end at row -13, above the panel. The bar has to stop at
  // row 14 like that of 127, whose height is exactly 48.
  model_.Value(Row::Volume, 3) = 200;  // as a file could load
  DrawPartBars(console_, model_, Row::Volume, true);
  for (const int p : {2, 3}) {
    EXPECT_EQ(PixelAt(BarX(p), BarY(14)), console_.Roles().colDim) << p;
    EXPECT_EQ(PixelAt(BarX(p), BarY(13)), 9) << p;
    EXPECT_EQ(PixelAt(BarX(p), BarY(3)), 5) << p;  // the keyboard strip
  }
}

TEST_F(PartGraphTest, PanShowsAThreePixelMarker) {
  DrawPartBars(console_, model_, Row::Pan, true);
  const auto& roles = console_.Roles();
  for (int p = 1; p <= 16; ++p) {
    EXPECT_EQ(PixelAt(BarX(p), BarY(37)), roles.colMark);
    for (int y = 38; y <= 40; ++y) EXPECT_EQ(PixelAt(BarX(p), BarY(y)), roles.colDim) << y;
    EXPECT_EQ(PixelAt(BarX(p), BarY(41)), roles.colMark);
    // The base row stays empty here: pan is a marker that floats in the track, not a bar standing
    // on its base.
    EXPECT_EQ(PixelAt(BarX(p), BarY(62)), roles.colMark);
  }
}

TEST_F(PartGraphTest, RedrawWithoutResetKeepsTheStripAndLowersABar) {
  DrawPartBars(console_, model_, Row::Volume, true);
  model_.Value(Row::Volume, 1) = 50;
  DrawPartBars(console_, model_, Row::Volume, false);
  const auto& roles = console_.Roles();
  // 50 * 48 / 127 is 18, so the new top is row 44. Without a reset the drawing must itself clear
  // the rows above, up to the old top at row 25 checked next.
  EXPECT_EQ(PixelAt(BarX(1), BarY(62 - 50 * 48 / 127)), roles.colDim);
  EXPECT_EQ(PixelAt(BarX(1), BarY(62 - 37)), roles.colMark);
  EXPECT_EQ(PixelAt(kGraphLeft + 2, kGraphTop + 3), roles.colDim);  // strip untouched
}

TEST_F(PartGraphTest, KeyboardStripMarksTheBlackKeys) {
  DrawPartBars(console_, model_, Row::Volume, true);
  const auto& roles = console_.Roles();
  for (int n = 25; n <= 106; ++n) {
    // Counted from C as 0, the black keys are 1, 3, 6, 8 and 10. Keys are two pixels apart: note
    // 25 stands at x 2 of the panel and note 106 at 164.
    const int pc = n % 12;
    const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    EXPECT_EQ(PixelAt(kGraphLeft + 2 * n - 48, kGraphTop + 3), black ? roles.colDim : 5) << n;
  }
  EXPECT_EQ(PixelAt(kGraphLeft + 164, kGraphTop + 6), roles.colDim);  // note 106
  // This is the column of note 25, a black key, so the white here shows that black keys end above
  // row 7.
  EXPECT_EQ(PixelAt(kGraphLeft + 2, kGraphTop + 7), 5);
}

}  // namespace
}  // namespace tavlo::params::testing
