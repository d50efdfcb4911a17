#pragma once

#include <string_view>

#include "console/Console.h"
#include "params/ParameterModel.h"

namespace tavlo::app {

// A menu line at row 25, column 2, in yellow.
void PrintMenuLine(console::Console& console, std::string_view line);

// A message of the editor's own (UTF-8) at row 25, column 2, in cyan, over
// the whole row.
void PrintRowMessage(console::Console& console, std::string_view utf8);

// The channel column of the part table: channel + 1, or " -" when off, in
// colour (or the pair (colour, background) when background is given).
void PrintChannel(console::Console& console, const params::ParameterModel& model, int part,
                  int colour, int background = -1);

}  // namespace tavlo::app
