#pragma once

#include "console/Console.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// The channel column of the part table at row 8 + part, column 2, in the
// current colour: channel + 1, or " -" when the part receives on none.
void PrintPartChannel(console::Console& console, const ParameterModel& model, int part);

}  // namespace tavlo::params
