#pragma once

#include "console/Console.h"
#include "params/ParameterModel.h"
#include "params/ScreenCell.h"

namespace tavlo::params {

// The part table header of rows 7-8, the part numbers of rows 9-24 and the
// header band with its separators. (The header shows no values; the model
// is taken so that every table drawing is called alike.)
void ShowPart1Header(console::Console& console, const ParameterModel& model);
// Rows 1-8 of every part in the page 1 columns. markChanged shows values
// other than 64 in red (the Part1 screen); the main screen prints all in white.
void ShowPart1Values(console::Console& console, const ParameterModel& model,
                     bool markChanged = false);

// Rows 9-11 make the second page of the Part1 screen.
inline constexpr int kFirstPart1Page2Row = Row::VelocityDepth;
// First digit column of a row's value on the Part1 screen (rows 6-11).
int Part1CellColumn(int row);
// Whether the Part1 screen shows a row on its page: rows 1-5 and those of
// the page (6-8, or 9-11 on page 2). The main screen shows page 1's.
bool Part1RowShown(int row, bool page2);
// Plain for a value at its default 64, Changed otherwise.
CellStyle Part1ValueStyle(int value);
// The page header of rows 7-8 from column 51 and the three value columns the
// two pages share: rows 6-8 (page 1) or 9-11 (page 2).
void ShowPart1Page(console::Console& console, const ParameterModel& model, bool page2);

}  // namespace tavlo::params
