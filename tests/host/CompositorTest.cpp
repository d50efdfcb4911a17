/*
 * Checks how a text plane and a graphics plane are merged into one picture of 24-bit pixels. The
 * fixture holds both planes, a font with two glyphs and the output buffer; a test edits the
 * planes, calls Run and reads pixels back, so an edit shows in the buffer only after the next Run.
 * The last test keeps one buffer up to date through a chain of edits and compares it with a full
 * redraw after each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/Compositor.h"

namespace tavlo::host {
namespace {

// 'X' is a stroke down the left pixel column of the cell; the pair 0x89 0xB9
// a stroke down both outer columns of its 16 pixels. Nothing else has a glyph.
class StrokeFont final : public Font {
 public:
  StrokeFont() {
    // A glyph holds one value per line with the leftmost pixel in the top bit: 0x80 sets pixel 0
    // of 8, and 0x8001 sets pixels 0 and 15 of 16.
    x_.fill(0x80);
    wide_.fill(0x8001);
  }
  const HalfGlyph& HalfWidth(uint8_t c) const override { return c == 'X' ? x_ : blank_; }
  const FullGlyph* FullWidth(uint8_t lead, uint8_t trail) const override {
    // A null pointer means the pair has no glyph, which is how the test with lead byte 0x88 gets
    // its blank pair.
    return lead == 0x89 && trail == 0xB9 ? &wide_ : nullptr;
  }

 private:
  HalfGlyph x_{}, blank_{};
  FullGlyph wide_{};
};

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kCyan = 0x00FFFF;

class CompositorTest : public ::testing::Test {
 protected:
  CompositorTest() : out_(kScreenWidth * kScreenHeight) {
    // The whole graphics plane takes colour 12, so a pixel that shows graphics differs from the
    // red and cyan of the text.
    graphics_.SetPaletteEntry(12, 0x123);
    graphics_.Clear(12);
  }
  void Run() { Compose(text_, graphics_, font_, out_); }
  // The buffer is stored line by line, so y is scaled by the screen width before x is added.
  uint32_t At(int x, int y) const { return out_[y * kScreenWidth + x]; }
  // Pixel x (0-7) of line y (0-15) in a cell.
  uint32_t Cell(int row, int column, int x, int y) const {
    return At(column * 8 + x, row * 16 + y);
  }

  StrokeFont font_;
  TextPlane text_;
  GraphicsPlane graphics_;
  std::vector<uint32_t> out_;
  const uint32_t background_ = Rgb12ToRgb24(0x123);
};

TEST_F(CompositorTest, GlyphStrokesTakeTheCellColourOverGraphics) {
  text_.Put(2, 3, TextCell{'X', TextAttribute::Make(4, false)});
  Run();
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(Cell(2, 3, 0, y), kRed) << y;
    EXPECT_EQ(Cell(2, 3, 1, y), background_) << y;
  }
  // The cell to the right was never written, so the stroke must not spill into it.
  EXPECT_EQ(Cell(2, 4, 0, 0), background_);
}

TEST_F(CompositorTest, ReverseVideoShowsGraphicsUnderTheStrokes) {
  // Reverse video swaps the roles: the stroke in pixel 0 lets the graphics through and the other
  // seven pixels are red.
  text_.Put(5, 10, TextCell{'X', TextAttribute::Make(4, true)});
  // A space has no strokes, so in reverse video its whole cell is filled with the colour.
  text_.Put(5, 11, TextCell{' ', TextAttribute::Make(3, true)});
  Run();
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(Cell(5, 10, 0, y), background_) << y;
    for (int x = 1; x < 8; ++x) EXPECT_EQ(Cell(5, 10, x, y), kRed) << x << "," << y;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Cell(5, 11, x, y), kCyan) << x << "," << y;
  }
}

TEST_F(CompositorTest, DoubleByteCharacterSpansTwoCellsWithTheirOwnColours) {
  text_.Put(0, 0, TextCell{0x89, TextAttribute::Make(4, false)});
  // The right half has its own attribute. Its only stroke is pixel 15 of the glyph, which is pixel
  // 7 of this cell, so reverse video leaves a graphics hole there and cyan elsewhere.
  text_.Put(0, 1, TextCell{0xB9, TextAttribute::Make(3, true)});
  // A pair without a glyph is blank, not its trail byte's own character.
  text_.Put(1, 0, TextCell{0x88, 7});
  // Drawn as a single-byte character this 'X' would put a stroke in pixel 0, which the loop at the
  // end would notice.
  text_.Put(1, 1, TextCell{'X', 7});
  Run();
  EXPECT_EQ(Cell(0, 0, 0, 8), kRed);
  EXPECT_EQ(Cell(0, 0, 7, 8), background_);
  EXPECT_EQ(Cell(0, 1, 0, 8), kCyan);
  EXPECT_EQ(Cell(0, 1, 7, 8), background_);  // stroke in reverse video
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Cell(1, 1, x, 8), background_) << x;
}

TEST_F(CompositorTest, EightColourModeUsesTheFixedDigitalColours) {
  for (int c = 0; c < 8; ++c) {
    // All eight entries get the same colour, so the strips look alike until the mode changes and
    // any difference after that cannot come from the palette.
    graphics_.SetPaletteEntry(c, 0x123);
    graphics_.FillRect(c * 8, 0, c * 8 + 7, 15, static_cast<uint8_t>(c));
  }
  Run();
  for (int c = 0; c < 8; ++c) EXPECT_EQ(At(c * 8, 0), Rgb12ToRgb24(0x123)) << c;
  graphics_.SetMode(ColourMode::Eight);
  Run();
  // Bit 0 of the index is blue, bit 1 green and bit 2 red: index 5 is blue and red, 0xFF00FF.
  const uint32_t digital[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                               0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(At(c * 8, 0), digital[c]) << c;
}

TEST_F(CompositorTest, TextColoursIgnoreThePalette) {
  // Text colour 4 shares its number with this palette entry but must stay pure red.
  graphics_.SetPaletteEntry(4, 0x123);
  text_.Put(0, 0, TextCell{'X', TextAttribute::Make(4, false)});
  Run();
  EXPECT_EQ(Cell(0, 0, 0, 0), kRed);
}

TEST_F(CompositorTest, HiddenGraphicsShowBlack) {
  graphics_.SetShown(false);
  text_.Put(0, 0, TextCell{'X', TextAttribute::Make(4, false)});
  Run();
  EXPECT_EQ(Cell(0, 0, 0, 0), kRed);
  EXPECT_EQ(Cell(0, 0, 1, 0), 0u);
  EXPECT_EQ(At(639, 399), 0u);
}

TEST_F(CompositorTest, CursorFillsItsLinesInTheCellColour) {
  // A space in normal video draws nothing, so any cyan in this cell comes from the cursor.
  text_.Put(24, 79, TextCell{' ', TextAttribute::Make(3, false)});
  // The fields are row, column, visible, first line and last line; both lines are included.
  text_.SetCursor({24, 79, true, 14, 15});
  Run();
  EXPECT_EQ(Cell(24, 79, 0, 13), background_);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(Cell(24, 79, x, 14), kCyan);
    EXPECT_EQ(Cell(24, 79, x, 15), kCyan);
  }
  text_.SetCursor({24, 79, false, 14, 15});
  Run();
  EXPECT_EQ(Cell(24, 79, 0, 15), background_);
}

}  // namespace
}  // namespace tavlo::host

namespace tavlo::host {
namespace {

// Drawing again only what changed gives the same screen as composing it
// whole, whatever changed: text, pairs made and broken, graphics, cursor,
// palette.
TEST(ComposeChanged, GivesTheScreenComposingItWholeGives) {
  StrokeFont font;
  TextPlane text;
  GraphicsPlane graphics;
  std::vector<uint32_t> changed(kScreenWidth * kScreenHeight), whole(changed.size());
  // The record and the buffer it describes are carried from step to step, while the other buffer
  // is drawn afresh each time. The empty first step checks the first draw from a new record.
  ComposedScreen shown;
  // The steps build on each other, so their order matters: the pair made at columns 10 and 11 is
  // the one broken next.
  const std::function<void()> steps[] = {
      [] {},
      [&] {
        text.Put(3, 4, {'X', 7});
      },
      [&] {
        text.Put(3, 10, {0x89, 2}), text.Put(3, 11, {0xB9, 2});
      },  // a pair
      [&] {
        text.Put(3, 10, {'X', 6});
      },  // broken
      [&] {
        // The lead byte takes the 'X' already in column 10 as its trail, so writing one cell also
        // changes how its neighbour looks.
        text.Put(3, 9, {0x89, 1 | TextAttribute::kReverse});
      },  // a new one
      [&] { graphics.FillRect(100, 40, 140, 70, 5); },
      [&] { graphics.SetPixel(639, 399, 3); },
      [&] { graphics.SetPixel(5, 5, 1), graphics.SetPixel(5, 5, 0); },  // drawn back as it was
      [&] { graphics.Clear(2); },
      [&] {
        text.SetCursor({5, 6, true, 14, 15});
      },
      [&] {
        // Moving the cursor must also restore the cell it left.
        text.SetCursor({5, 7, true, 0, 15});
      },
      [&] {
        text.SetCursor({5, 7, false, 0, 15});
      },
      [&] { graphics.SetPaletteEntry(5, 0xF0F); },
      [&] { graphics.SetShown(false); },
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i]();
    int lastRow = -1;
    ComposeChanged(text, graphics, font, changed, shown, lastRow);
    Compose(text, graphics, font, whole);
    // The full buffers are compared, so one stale pixel anywhere fails the step.
    EXPECT_EQ(changed, whole) << "step " << i;
  }
}

}  // namespace
}  // namespace tavlo::host
