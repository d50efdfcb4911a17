/*
 * Draws through the console on a headless machine and reads the result back from the graphics
 * plane, the palette and the text plane. Each test has a fixture of its own, so it starts from an
 * undrawn screen and the default viewport. Corner coordinates are inclusive throughout, and many
 * checks look at the pixel just outside a shape as well as the one on its edge. The last tests
 * cover the screen set-up, which fixes the colour mode, the palette and the table of colour roles
 * together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "ConsoleFixture.h"
#include "host/GraphicsPlane.h"

namespace tavlo::console {
namespace {

// The pixels x0..x0+count-1 of row y as '#' (colour c) and '.' (anything else).
std::string PixelRun(const host::GraphicsPlane& g, int x0, int y, int count, int c) {
  std::string s;
  for (int x = x0; x < x0 + count; ++x) s.push_back(g.Pixel(x, y) == c ? '#' : '.');
  return s;
}

// The 16-bit pattern repeats along the line: FF00h gives eight pixels on, eight off, and then
// pixels 16 to 19 on again.
TEST_F(ConsoleTest, LineStylesRunFromBit15PerPixel) {
  struct Case {
    uint16_t style;
    const char* pixels;  // the first 20 pixels
  };
  const Case cases[] = {
      {0xFFFF, "####################"},
      {0xAAAA, "#.#.#.#.#.#.#.#.#.#."},
      {0xFF00, "########........####"},
      {0x8000, "#...............#..."},
  };
  int y = 10;
  for (const Case& c : cases) {
    console.Line(0, y, 19, y, 3, c.style);
    EXPECT_EQ(PixelRun(machine.Graphics(), 0, y, 20, 3), c.pixels) << std::hex << c.style;
    y += 2;
  }
}

// Drawn from right to left, so bit 15 falls on x = 19: 19 to 12 are on, 11 to 4 off, and 3 to 0 on
// from the repeat.
TEST_F(ConsoleTest, LineStyleStartsAtTheFirstPoint) {
  console.Line(19, 5, 0, 5, 4, 0xFF00);
  EXPECT_EQ(PixelRun(machine.Graphics(), 0, 5, 20, 4), "####........########");
}

TEST_F(ConsoleTest, DiagonalLineAndSinglePixel) {
  console.Line(10, 10, 14, 14, 6);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(PixelAt(10 + i, 10 + i), 6);
  EXPECT_EQ(PixelAt(11, 10), 0);
  // The last pixel of the 640 by 400 plane.
  console.Pixel(639, 399, 9);
  EXPECT_EQ(PixelAt(639, 399), 9);
}

TEST_F(ConsoleTest, BoxAndFilledBox) {
  console.Box(10, 10, 14, 13, 2);
  EXPECT_EQ(PixelRun(machine.Graphics(), 10, 10, 5, 2), "#####");
  EXPECT_EQ(PixelRun(machine.Graphics(), 10, 11, 5, 2), "#...#");
  EXPECT_EQ(PixelRun(machine.Graphics(), 10, 13, 5, 2), "#####");
  console.FilledBox(24, 23, 20, 20, 7);  // corners in either order
  // The run starts one pixel left of the box and ends one pixel right of it, so both outer
  // neighbours are checked too.
  for (int y = 20; y <= 23; ++y) EXPECT_EQ(PixelRun(machine.Graphics(), 19, y, 7, 7), ".#####.");
  EXPECT_EQ(PixelAt(22, 24), 0);
}

TEST_F(ConsoleTest, CircleOutline) {
  console.Circle(100, 100, 10, 3);
  // On the diagonal, (107,107) is about 9.9 from the centre and belongs to the outline, while
  // (108,108) at about 11.3 does not.
  for (auto [x, y] : {std::pair{110, 100}, {90, 100}, {100, 110}, {100, 90}, {107, 107}})
    EXPECT_EQ(PixelAt(x, y), 3) << x << "," << y;
  EXPECT_EQ(PixelAt(100, 100), 0);
  EXPECT_EQ(PixelAt(111, 100), 0);
  EXPECT_EQ(PixelAt(108, 108), 0);
}

TEST_F(ConsoleTest, ViewportFillsDrawsItsBorderAndClips) {
  // The corners are followed by the fill colour 8, the border colour 2 and a flag that keeps
  // drawing in screen coordinates. The border lies one pixel outside the corners, at x 419 and 590
  // and y 16 and 81.
  console.SetViewport(420, 17, 589, 80, 8, 2, true);
  EXPECT_EQ(PixelAt(420, 17), 8);
  EXPECT_EQ(PixelAt(589, 80), 8);
  EXPECT_EQ(PixelAt(419, 16), 2);
  EXPECT_EQ(PixelAt(590, 81), 2);
  EXPECT_EQ(PixelAt(500, 81), 2);
  EXPECT_EQ(PixelAt(418, 16), 0);

  console.Line(0, 50, 639, 50, 5);
  EXPECT_EQ(PixelAt(419, 50), 2);  // the border is outside the clip
  EXPECT_EQ(PixelAt(420, 50), 5);
  EXPECT_EQ(PixelAt(589, 50), 5);
  EXPECT_EQ(PixelAt(100, 50), 0);
  // Only rows 17 to 20 of this box fall inside the viewport, so border row 16 keeps its colour.
  console.FilledBox(0, 0, 639, 20, 6);
  EXPECT_EQ(PixelAt(500, 17), 6);
  EXPECT_EQ(PixelAt(500, 16), 2);
  EXPECT_EQ(PixelAt(10, 10), 0);
  // Centred on the viewport's corner: the rightmost point, x = 425, is drawn and the leftmost, x =
  // 415, is clipped.
  console.Circle(420, 17, 5, 7);
  EXPECT_EQ(PixelAt(425, 17), 7);
  EXPECT_EQ(PixelAt(415, 17), 0);

  console.ResetViewport();
  console.Pixel(100, 50, 4);
  EXPECT_EQ(PixelAt(100, 50), 4);
}

TEST_F(ConsoleTest, RelativeViewportCoordinates) {
  // With false as the last argument, drawing coordinates count from the viewport's top left
  // corner, so (0,0) lands on (420,17). A colour of -1 leaves out the fill or the border.
  console.SetViewport(420, 17, 589, 80, -1, -1, false);
  EXPECT_EQ(PixelAt(419, 16), 0);  // no border
  EXPECT_EQ(PixelAt(420, 17), 0);  // no fill
  console.Pixel(0, 0, 5);
  EXPECT_EQ(PixelAt(420, 17), 5);
  // Column 170 would be x = 590, one past the edge at 589, and is clipped. Row 12 becomes y = 29.
  console.FilledBox(0, 0, 170, 12, 9);  // one column past the right edge
  EXPECT_EQ(PixelAt(589, 29), 9);
  EXPECT_EQ(PixelAt(590, 29), 0);
  // Column 45 becomes x = 465, and rows 62 and 14 become y = 79 and 31.
  console.Line(45, 62, 45, 14, 10);
  EXPECT_EQ(PixelAt(465, 79), 10);
  EXPECT_EQ(PixelAt(465, 31), 10);
  EXPECT_EQ(PixelAt(465, 30), 0);
}

TEST_F(ConsoleTest, DrawPanelIsAnEngravedFrame) {
  const int light = console.Roles().colLight;
  // The light frame spans 10 to 19 and the one in colour 1 spans 11 to 20, one pixel down and
  // right. Corners (20,10) and (10,20) therefore belong to neither.
  console.DrawPanel(10, 10, 20, 20, 1, 15);
  struct Case {
    int x, y, colour;
  };
  const Case cases[] = {
      {10, 10, light}, {10, 19, light}, {19, 10, light},  // outer top and left light
      {11, 11, 1},     {20, 20, 1},     {20, 11, 1},      // inner top-left and bottom-right edge
      {19, 19, light}, {12, 19, light},                   // light inside the bottom edge
      {12, 12, 15},    {18, 18, 15},                      // fill
      {10, 20, 0},     {20, 10, 0},                       // corners left open
  };
  for (const Case& c : cases) EXPECT_EQ(PixelAt(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(ConsoleTest, PopupFrames) {
  // Expected colours come from the role table because the numbers behind the roles differ between
  // the sixteen-colour and eight-colour set-ups.
  const ColourRoles& roles = console.Roles();
  console.OpenPopup("Title", 14);  // h = 226
  EXPECT_EQ(PixelAt(300, 150), roles.colAccent);
  EXPECT_EQ(PixelAt(300, 200), roles.colRhythm);
  EXPECT_EQ(PixelAt(99, 200), roles.colLight);
  EXPECT_EQ(PixelAt(300, 209), roles.colBar);
  EXPECT_EQ(PixelAt(572, 200), roles.colBar);
  EXPECT_EQ(PixelAt(96, 200), roles.colLight);
  EXPECT_EQ(PixelAt(97, 200), roles.colDesk);

  console.OpenPopup("", 24);
  EXPECT_EQ(PixelAt(300, 110), roles.colBar);
  EXPECT_EQ(PixelAt(300, 200), roles.colRhythm);
  EXPECT_EQ(PixelAt(3, 200), roles.colShadow);
}

TEST_F(ConsoleTest, ClearScreenClearsTextAndGraphics) {
  console.FilledBox(0, 0, 639, 399, 3);
  // Locate takes row times 100 plus column, so 1010 is row 10, column 10.
  console.Locate(1010);
  console.Print("text");
  console.ClearScreen();
  EXPECT_EQ(PixelAt(320, 200), 0);
  EXPECT_EQ(TextAt(10, 10, 4), "    ");
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, SixteenColourScreen) {
  console.SetPalette(2, 0x123);  // changed earlier, default again after the set-up
  console.SetUpScreen(false, std::nullopt);
  const host::GraphicsPlane& g = machine.Graphics();
  EXPECT_EQ(g.Mode(), host::ColourMode::Sixteen);
  const std::pair<int, int> palette[] = {
      {0, 0xB98},  {1, 0x444},  {5, 0xDDD},  {8, 0x448},  {9, 0xC62},  {10, 0xE82},
      {11, 0x145}, {12, 0xF58}, {13, 0xAFB}, {14, 0x282}, {15, 0x254},
  };
  for (auto [index, value] : palette) EXPECT_EQ(g.PaletteEntry(index), value) << index;
  // Entries without a colour of their own in the set-up must match those of a new plane. Entry 2
  // was changed above, so this fails if the set-up leaves old values standing.
  const host::GraphicsPlane fresh;
  for (int index : {2, 3, 4, 6, 7}) EXPECT_EQ(g.PaletteEntry(index), fresh.PaletteEntry(index));
  const ColourRoles& r = console.Roles();
  EXPECT_EQ((std::array{r.colDesk, r.colShadow, r.colLight, r.colDim, r.colBar, r.colAccent,
                        r.colMark, r.colDeep, r.colGroupA, r.colGroupB, r.colRhythm, r.colPanel}),
            (std::array{0, 1, 5, 1, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(ConsoleTest, BackgroundColoursGoToTheRhythmAndPanelEntries) {
  console.SetUpScreen(false, std::pair{0x123, 2000});
  // Entries 14 and 15 are the ones colRhythm and colPanel point to in sixteen-colour mode.
  EXPECT_EQ(machine.Graphics().PaletteEntry(14), 0x123);
  EXPECT_EQ(machine.Graphics().PaletteEntry(15), 2000);
}

TEST_F(ConsoleTest, EightColourScreen) {
  console.Locate(501);
  console.Print("old");
  console.SetUpScreen(true, std::pair{0x123, 0x456});
  EXPECT_EQ(machine.Graphics().Mode(), host::ColourMode::Eight);
  // The background pair is not applied to entry 14 in eight-colour mode.
  EXPECT_NE(machine.Graphics().PaletteEntry(14), 0x123);
  EXPECT_EQ(TextAt(5, 1, 3), "   ");
  const ColourRoles& r = console.Roles();
  // Several roles share a number here: colDesk, colDim, colDeep and colPanel are all 0. Code that
  // tells roles apart by number would break in this mode.
  EXPECT_EQ((std::array{r.colDesk, r.colShadow, r.colLight, r.colDim, r.colBar, r.colAccent,
                        r.colMark, r.colDeep, r.colGroupA, r.colGroupB, r.colRhythm, r.colPanel}),
            (std::array{0, 1, 5, 0, 1, 4, 2, 0, 3, 5, 1, 0}));
}

}  // namespace
}  // namespace tavlo::console
