#pragma once

#include "console/Console.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// The graph panel at the top right of the main screen.
inline constexpr int kGraphLeft = 420, kGraphTop = 17, kGraphRight = 589, kGraphBottom = 80;

// Part1: a part's envelope (for rows 1-8) or velocity-sense line (rows
// 9-11), and the header separator that belongs to the row's page.
void DrawPartGraph(console::Console& console, const ParameterModel& model, int part, int row);

// Part2: one bar per part for a row; reset clears the panel and draws the
// keyboard strip first. Leaves the relative panel viewport set.
void DrawPartBars(console::Console& console, const ParameterModel& model, int row, bool reset);

// The black keys of the keyboard strip, in panel-relative coordinates.
void DrawKeyboardStrip(console::Console& console);

}  // namespace tavlo::params
