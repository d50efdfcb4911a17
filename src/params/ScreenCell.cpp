#include "params/ScreenCell.h"

namespace tavlo::params {

void SetCellStyle(console::Console& console, CellStyle style) {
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
  }
}

void PrintCell(console::Console& console, int row, int column, std::string_view picture, int value,
               CellStyle style) {
  SetCellStyle(console, style);
  console.LocateRowColumn(row, column);
  console.PrintUsing(picture, value);
  console.SetColour(console::kWhite);
}

void ShowHeaderBand(console::Console& console, std::string_view row7, std::string_view row8) {
  console.FilledBox(6, 98, 598, 128, console.Roles().colRhythm);
  console.SetColour(console::kCyan);
  console.LocateRowColumn(7, 1);
  console.Print(row7);
  console.LocateRowColumn(8, 1);
  console.Print(row8);
}

}  // namespace tavlo::params
