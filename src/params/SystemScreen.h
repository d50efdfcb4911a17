#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/EditingScreen.h"
#include "params/ParameterModel.h"
#include "params/ScreenCell.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// Prints system field 0-10 at its place in the current text colour: the
// macro name for the two macro fields, the number otherwise.
void ShowSystemField(console::Console& console, const ParameterModel& model, int field);
// All eleven fields in colour 7 (also after a settings file is loaded).
void ShowSystemFields(console::Console& console, const ParameterModel& model);

// The "All" screen: moves a highlight over the system fields of rows 2-6 and
// sends every change as it is made.
class SystemScreen final : public EditingScreen {
 public:
  SystemScreen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
               ScreenHost& host);

  // Runs until CommonKeys ends the screen; the ending key stays in lastKey.
  ScreenEnd Run() override;
  // The current system field.
  bool SetHighlightedValue(int value) override;

 private:
  void ShowCurrentField(CellStyle style);
  void StepWorkingValue(int delta);
  void MoveField(int delta);
  void StoreAndSend();
};

}  // namespace tavlo::params
