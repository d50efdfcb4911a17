#pragma once

#include "console/Console.h"
#include "params/ModelSetUp.h"
#include "params/ModelTables.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// The rules the editing screens apply to a value: step sizes, limits, the
// partial reserve sum and the macro follow-up.

// value held to low..high, with one beep when it was outside.
int ClampWithBeep(console::Console& console, int value, int low, int high);

// largeStep while SHIFT is held (as the last key-matrix scan left it), else 1.
int StepSize(const ParameterModel& model, const console::Console& console);

// The value of row `row` of `part` moved by delta and held to the row's
// limits (maximum column, 0, and 14 for rows 1-8), beeping at each limit it
// hits. Rows 12 and above of a part whose channel is off (any channel but
// 0-15) do not change (one beep). Returns the value for the caller to store.
int StepPartValue(const ParameterModel& model, console::Console& console, int part, int row,
                  int delta);
// The same rule applied to a value of the caller's instead of the stored one.
int StepPartValueFrom(const ParameterModel& model, console::Console& console, int part, int row,
                      int value, int delta);
// The same for the current part and row.
int StepPartValue(const ParameterModel& model, console::Console& console, int delta);

// Row `row` of `part` set to value as HELP's "/n" sets it: held to the row's
// limits as StepPartValue holds it (with its beeps); a partial reserve that
// would break the limit beeps and stays as it was. False when nothing was
// stored.
bool SetPartValue(ParameterModel& model, console::Console& console, int part, int row, int value);

// True while the partial reserve of parts 1-16 stays within
// partialReserveLimit. The Part1 screen raises a value, asks, and takes the
// increase back (with a beep) when this says no.
bool PartialReserveAllowed(const ParameterModel& model);
// Would setting `part`'s partial reserve to value break the limit?
bool PartialReserveExceeds(const ParameterModel& model, int part, int value);

// After system value `field` changed on the All screen: a reverb macro (0)
// sets pre-LPF, time and delay feedback from MacroDefaults and level 64; a
// chorus macro (5) sets feedback, delay, depth and level 64. Other fields,
// and macro values outside 0-7, change nothing.
void MacroFollowUp(ParameterModel& model, int field);

}  // namespace tavlo::params
