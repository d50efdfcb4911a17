#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/EditingScreen.h"
#include "params/ParameterModel.h"
#include "tools/UserPage.h"

namespace tavlo::tools {

// The User screen: the user's own page of GS parameters from the
// configuration file's "[user " section, each change sent as a data set.
// Per-part rows keep a value per part; the arrows left and right change the
// current part, which stays changed afterwards. Nothing is kept between
// openings: each one reads the file again.
class UserScreen final : public params::EditingScreen {
 public:
  UserScreen(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath,
             params::ScreenHost& host);

  // Returns when ESC closes the screen.
  params::ScreenEnd Run() override;
  // The value of the chosen line (a heading line takes none).
  bool SetHighlightedValue(int value) override;
  void ShowModel() override;

 private:
  UserRow& Current() { return page_.rows[static_cast<size_t>(row_ - 1)]; }
  int RowCount() const { return static_cast<int>(page_.rows.size()); }
  void ShowValue(int row, bool highlighted);
  void StepValue(int delta);
  void MoveRow(int delta);
  void ChangePart(int delta);
  void Send();
  void Close();

  UserPage page_;
  int row_ = 1;
};

}  // namespace tavlo::tools
