#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"
#include "params/Screen.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// The part table header of rows 7-8, the part numbers of rows 9-24 and the
// header band with its separators. (The header shows no values; the model
// is taken so that every table drawing is called alike.)
void ShowPart1Header(console::Console& console, const ParameterModel& model);
// Rows 1-8 of every part in the page 1 columns. markChanged shows values
// other than 64 in red (the Part1 screen); the main screen prints all in white.
void ShowPart1Values(console::Console& console, const ParameterModel& model,
                     bool markChanged = false);

// The "Part1" screen: the exclusive part values (vibrato, filter, envelope,
// velocity sense, partial reserve) of all sixteen parts on two pages.
class Part1Screen final : public Screen {
 public:
  Part1Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
              ScreenHost& host);

  // Runs until CommonKeys ends the screen; the ending key stays in lastKey.
  ScreenEnd Run() override;

 private:
  // The current cell: colour 6 highlights it, 7 shows it plain (red when
  // changed); then, when no key waits, the graph panel.
  void ShowPart1Cell(int colour);
  void PrintCell(int part, int row, int colour);
  void ReadAhead(int code);
  void StepValue(int delta);
  void RaisePartialReserve(int step);
  void SendWhenIdle();
  void MoveRow(int delta);
  void MovePart(int delta);
  void RestoreDefault();

  console::Console& console_;
  ParameterModel& model_;
  midi::SendPath& sendPath_;
  ScreenHost& host_;
  std::string pending_;
};

}  // namespace tavlo::params
