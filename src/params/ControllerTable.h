#pragma once

#include "console/Console.h"
#include "params/ParameterModel.h"
#include "params/ScreenCell.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// The rows of the Part2 screen: PC# to bend range.
inline constexpr int kFirstPart2Row = Row::Program, kLastPart2Row = Row::BendRange;

// First digit column of a row's value on the Part2 screen.
int Part2CellColumn(int row);
// The Part2 header: band, texts of rows 7-8, all 16 x 7 values, every tone
// name and, for a player of version word above 3666h, the header glyph.
void ShowPart2Header(console::Console& console, ParameterModel& model, const ScreenHost& host);
// The cell of a part and row, highlighted or plain (Changed when it differs
// from the row's default). Reprints the tone name on the PC# and CC#0 columns.
void ShowPart2Cell(console::Console& console, ParameterModel& model, int part, int row,
                   CellStyle style);

}  // namespace tavlo::params
