/*
 * Draws the value table of the Part2 screen from the model. ShowPart2Header paints the whole of
 * it, and ShowPart2Cell repaints a single cell after a move or an edit. Both use the same columns,
 * the same shift of program numbers and the same comparison with the default column, so a
 * repainted cell lands exactly on the one it replaces.
 */
#include "params/ControllerTable.h"

#include <array>
#include <string_view>

#include "params/ToneNames.h"

namespace tavlo::params {

namespace {

constexpr int kFirstRow = kFirstPart2Row;
constexpr int kLastRow = kLastPart2Row;

// Player versions above this one get the header glyph.
constexpr uint16_t kGlyphVersion = 0x3666;

constexpr std::string_view kHeaderRow7 =
    " Part              VELOCITY(sample tone)         NOTE#                    ";
constexpr std::string_view kHeaderRow8 =
    " Ch                PC#     Vol   Panpot   Reverb  Chorus  CC#0   BendR.   ";

// Steps of the glyph, each a pixel relative to the one before: high nibble
// dx + 8, low nibble dy + 8.
constexpr std::array<uint8_t, 30> kGlyphSteps = {
    0x98, 0x98, 0x69, 0x89, 0x98, 0x98, 0x69, 0x89, 0x98, 0x98, 0xA4, 0x99, 0x99, 0x99, 0x99,
    0x48, 0x97, 0x97, 0x97, 0x97, 0xA8, 0x98, 0x98, 0x99, 0x79, 0x78, 0x77, 0x89, 0x89, 0x89};

// PC# shows as 1-128.
int Shown(int row, int value) { return row == Row::Program ? value + 1 : value; }

bool Changed(const ParameterModel& model, int row, int part) {
  return model.Value(row, part) != model.Value(row, kDefaultColumn);
}

}  // namespace

void ShowPart2Header(console::Console& console, ParameterModel& model, const ScreenHost& host) {
  const auto& roles = console.Roles();
  ShowHeaderBand(console, kHeaderRow7, kHeaderRow8);
  console.Box(116, 98, 117, 128, roles.colPanel);
  console.Line(119, 113, 597, 113, roles.colPanel);
  for (int p = 1; p <= kParts; ++p) {
    for (int r = kFirstRow; r <= kLastRow; ++r)
      PrintCell(console, 8 + p, Part2CellColumn(r), "###  ", Shown(r, model.Value(r, p)),
                ValueStyle(Changed(model, r, p)));
    ShowToneName(console, model, p);
  }
  console.SetColour(console::kWhite);
  if (host.PlayerVersionWord() > kGlyphVersion) {
    // The pen starts at (249, 131) and each step moves it before plotting. 0x98 is dx 9 - 8 = 1
    // and dy 8 - 8 = 0, giving (250, 131); 0x69 moves it by -2 and 1.
    int x = 249, y = 131;
    console.Pixel(x, y, console::kWhite);
    for (const uint8_t b : kGlyphSteps) {
      x += b / 16 - 8;
      y += b % 16 - 8;
      console.Pixel(x, y, console::kWhite);
    }
  }
}

// Columns are eight apart: program is at 20, volume at 28 and bend range at 68.
int Part2CellColumn(int row) { return 20 + 8 * (row - kFirstRow); }

void ShowPart2Cell(console::Console& console, ParameterModel& model, int part, int row,
                   CellStyle style) {
  // The order of the tests is the precedence: the highlight hides everything else, and a followed
  // value that differs from the default shows as Changed, not Followed.
  PrintCell(console, 8 + part, Part2CellColumn(row), "###", Shown(row, model.Value(row, part)),
            style == CellStyle::Highlighted ? style
            : Changed(model, row, part)     ? CellStyle::Changed
            : style == CellStyle::Followed  ? style
                                            : CellStyle::Plain);
  if (row == Row::Program || row == Row::Bank) ShowToneName(console, model, part);
}

}  // namespace tavlo::params
