#pragma once

#include <cstdint>
#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"
#include "params/Screen.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// The Part2 header: band, texts of rows 7-8, all 16 x 7 values, every tone
// name and, for a player of version word above 3666h, the header glyph.
void ShowPart2Header(console::Console& console, ParameterModel& model, const ScreenHost& host);
// The current cell: colour 6 highlights it; any other colour c shows it in c,
// or red when it differs from the row's default. Reprints the tone name on
// the PC# and CC#0 columns.
void ShowPart2Cell(console::Console& console, ParameterModel& model, int colour);

// The "Part2" screen: program, volume, pan, reverb and chorus send, bank and
// bend range of all sixteen parts, with tone names, bars, solo and the
// sample-tone velocity.
class Part2Screen final : public Screen {
 public:
  Part2Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
              ScreenHost& host);

  // Runs until CommonKeys ends the screen; the ending key stays in lastKey.
  ScreenEnd Run() override;

  // With solo on, sends the current part's volume, a third of it when reduced.
  void SendSoloVolume(bool reduced);

 private:
  void StepValue(int delta);
  void WriteBack();
  void MovePart(int delta);
  void MoveRow(int delta);
  void RestoreDefault();
  void StepSampleVelocity(int delta);
  void ToggleSolo();
  void TogglePort();

  console::Console& console_;
  ParameterModel& model_;
  midi::SendPath& sendPath_;
  ScreenHost& host_;
  std::string pending_;
  int playerPorts_ = 1;
};

}  // namespace tavlo::params
