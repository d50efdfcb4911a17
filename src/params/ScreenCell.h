#pragma once

#include <string_view>

#include "console/Console.h"

namespace tavlo::params {

// How an editing screen shows a value cell.
enum class CellStyle {
  Highlighted,  // the cursor's cell
  Plain,        // any other cell
  Changed,      // a cell whose value differs from its default
  Followed,     // a cell the player's song has just set (at its default)
};

// Plain, or Changed when the value differs from its default.
constexpr CellStyle ValueStyle(bool changed) {
  return changed ? CellStyle::Changed : CellStyle::Plain;
}

// The text colour of the style: reverse yellow, white, red or green.
inline void SetCellStyle(console::Console& console, CellStyle style) {
  switch (style) {
    case CellStyle::Highlighted:
      console.SetColourPair(0, console::kYellow);
      return;
    case CellStyle::Plain:
      console.SetColour(console::kWhite);
      return;
    case CellStyle::Changed:
      console.SetColour(console::kRed);
      return;
    case CellStyle::Followed:
      console.SetColour(console::kGreen);
      return;
  }
}

// Prints value through the numeric picture at row, column in the style;
// white follows. (Inline: it runs for every cell a key redraws.)
inline void PrintCell(console::Console& console, int row, int column, std::string_view picture,
                      int value, CellStyle style) {
  SetCellStyle(console, style);
  console.LocateRowColumn(row, column);
  console.PrintUsing(picture, value);
  console.SetColour(console::kWhite);
}

// The band behind the part table's header (rows 7-8) and its two rows of
// text in cyan; each screen draws its own separators.
void ShowHeaderBand(console::Console& console, std::string_view row7, std::string_view row8);

}  // namespace tavlo::params
