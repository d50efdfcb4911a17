#pragma once

#include <cstdint>
#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/EditingScreen.h"
#include "params/ParameterModel.h"
#include "params/ScreenCell.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// A value of rows 12-17 the editor stored goes into the controller tables of
// a player recent enough to take it, so that its monitor does not report the
// old value back.
void WriteBackToPlayer(ScreenHost& host, const ParameterModel& model, int part, int row);

// The "Part2" screen: program, volume, pan, reverb and chorus send, bank and
// bend range of all sixteen parts, with tone names, bars, solo and the
// sample-tone velocity.
class Part2Screen final : public EditingScreen {
 public:
  Part2Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
              ScreenHost& host);

  // Runs until CommonKeys ends the screen; the ending key stays in lastKey.
  ScreenEnd Run() override;
  // The current row of the current part.
  bool SetHighlightedValue(int value) override;
  void ShowModel() override;

 private:
  // Sends a part's volume, a third of it when reduced.
  void SendSoloVolume(int part, bool reduced);
  // The cursor's cell and the bars of the cursor's row.
  void ShowCell(CellStyle style);
  void DrawBars(bool reset);
  void StepValue(int delta);
  void WriteBack();
  void MovePart(int delta);
  void MoveRow(int delta);
  void RestoreDefault();
  void StepSampleVelocity(int delta);
  void ToggleSolo();
  void TogglePort();

  int playerPorts_ = 1;
};

}  // namespace tavlo::params
