/*
 * Draws the filled box first so the two header texts print over it, and leaves the text colour
 * cyan.
 */
#include "params/ScreenCell.h"

namespace tavlo::params {

void ShowHeaderBand(console::Console& console, std::string_view row7, std::string_view row8) {
  console.FilledBox(6, 98, 598, 128, console.Roles().colRhythm);
  console.SetColour(console::kCyan);
  console.LocateRowColumn(7, 1);
  console.Print(row7);
  console.LocateRowColumn(8, 1);
  console.Print(row8);
}

}  // namespace tavlo::params
