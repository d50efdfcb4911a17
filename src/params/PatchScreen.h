#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/EditingScreen.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// The Patch window: the depths by which six controller sources move pitch,
// filter, amplitude and the two LFOs, in musical units with a bar each; a
// test level per source sent on the current part's channel; and the scale
// tuning, with the temperaments of the configuration file.
class PatchScreen final : public EditingScreen {
 public:
  PatchScreen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
              ScreenHost& host);

  // Runs until ESC (Done) or a common key that ends it (Key; the key stays
  // in lastKey for the command loop).
  ScreenEnd Run() override;
  // The value of the chosen row and column.
  bool SetHighlightedValue(int value) override;
  void ShowModel() override;

 private:
  // Stores value in the selected cell, held to its limits, and sends it
  // unless a run of value keys goes on.
  void SendPatchControl(int value);
  void SendTestLevel(int level);
  void StepTestLevel(int delta);
  void LoadTemperament(int delta);
  void ShowLabels();
  void ShowValues();
  void Close();

  int column_ = 0;
  int row_ = 0;
};

}  // namespace tavlo::params
