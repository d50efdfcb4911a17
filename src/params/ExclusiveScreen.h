#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/EditingScreen.h"
#include "params/ParameterModel.h"
#include "params/ScreenCell.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// The "Part1" screen: the exclusive part values (vibrato, filter, envelope,
// velocity sense, partial reserve) of all sixteen parts on two pages.
class Part1Screen final : public EditingScreen {
 public:
  Part1Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
              ScreenHost& host);

  // Runs until CommonKeys ends the screen; the ending key stays in lastKey.
  ScreenEnd Run() override;
  // The current row of the current part.
  bool SetHighlightedValue(int value) override;
  void ShowModel() override;

 private:
  // The current cell, highlighted or plain (Changed when it differs from
  // 64); then, when no key waits, the graph panel.
  void ShowPart1Cell(CellStyle style);
  void PrintCell(int part, int row, CellStyle style);
  void ReadAhead(int code);
  void StepValue(int delta);
  void RaisePartialReserve(int step);
  void SendWhenIdle();
  void MoveRow(int delta);
  void MovePart(int delta);
  void RestoreDefault();
};

}  // namespace tavlo::params
