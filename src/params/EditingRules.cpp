/*
 * Holds the limits for edited part values and the follow-up changes of the reverb and chorus
 * macros. Stepping and direct setting both end in StepPartValueFrom, so they share the same range,
 * channel check and beeps. The step functions only work out a value, while SetPartValue and
 * MacroFollowUp store into the model; no message is sent from here.
 */
#include "params/EditingRules.h"

#include "host/Pc98Key.h"

namespace tavlo::params {

int ClampWithBeep(console::Console& console, int value, int low, int high) {
  if (value >= low && value <= high) return value;
  console.Beep();
  return value < low ? low : high;
}

int StepSize(const ParameterModel& model, const console::Console& console) {
  return console.Held(host::Pc98Key::Shift) ? model.largeStep : 1;
}

int StepPartValue(const ParameterModel& model, console::Console& console, int part, int row,
                  int delta) {
  return StepPartValueFrom(model, console, part, row, model.Value(row, part), delta);
}

int StepPartValueFrom(const ParameterModel& model, console::Console& console, int part, int row,
                      int value, int delta) {
  // A channel outside 0-15 (16, or what a file loaded) receives nothing.
  const int channel = model.Channel(part);
  // Rows after the partial reserve need a receive channel; without one the value comes back
  // unchanged, with a beep.
  if (row > Row::PartialReserve && (channel < 0 || channel >= Row::ChannelOff)) {
    console.Beep();
    return value;
  }
  const int v = value + delta;
  int result = ClampWithBeep(console, v, 0, model.Value(row, kMaximumColumn));
  // Rows 1-8 beep once more below their own floor (twice below 0).
  if (row < Row::VelocityDepth && v < kLowestEnvelopeValue) {
    console.Beep();
    result = kLowestEnvelopeValue;
  }
  return result;
}

int StepPartValue(const ParameterModel& model, console::Console& console, int delta) {
  return StepPartValue(model, console, model.currentPart, model.currentRow, delta);
}

bool SetPartValue(ParameterModel& model, console::Console& console, int part, int row, int value) {
  // The wanted value is turned into a step from the stored one: 100 over a stored 64 is a step of
  // 36, which the step rules add back to 100 and then limit.
  const int held = StepPartValue(model, console, part, row, value - model.Value(row, part));
  // The reserve is tested with the limited value before storing, so a refusal leaves the model as
  // it was.
  if (row == Row::PartialReserve && PartialReserveExceeds(model, part, held)) {
    console.Beep();
    return false;
  }
  model.Value(row, part) = static_cast<int16_t>(held);
  return true;
}

bool PartialReserveAllowed(const ParameterModel& model) {
  int sum = 0;
  for (int part = 1; part <= kParts; ++part) sum += model.Value(Row::PartialReserve, part);
  return sum <= model.partialReserveLimit;
}

bool PartialReserveExceeds(const ParameterModel& model, int part, int value) {
  // The new value stands in for the part's stored one. With a limit of 24 and 22 held by the other
  // parts, 2 is accepted and 3 is refused.
  int sum = value;
  for (int p = 1; p <= kParts; ++p)
    if (p != part) sum += model.Value(Row::PartialReserve, p);
  return sum > model.partialReserveLimit;
}

void MacroFollowUp(ParameterModel& model, int field) {
  if (field != kReverbMacro && field != kChorusMacro) return;
  const int macro = model.SystemValues[field];
  // A macro number outside the table changes nothing.
  if (macro < 0 || macro >= kMacros) return;
  // Rows 1-3 of the defaults belong to reverb and 4-6 to chorus; row - 1 turns them into indices
  // 0-5.
  const int firstRow = field == kReverbMacro ? 1 : 4;
  for (int row = firstRow; row < firstRow + 3; ++row)
    model.SystemValues[MacroDefaults[row - 1].systemValue] =
        static_cast<int16_t>(MacroDefault(row, macro));
  const int level = field == kReverbMacro ? 2 : 6;
  model.SystemValues[level] = gs::kMacroLevel;
}

}  // namespace tavlo::params
