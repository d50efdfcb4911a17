#pragma once

#include <memory>

#include "console/Console.h"

namespace tavlo::app {

// What End offers before the program ends: the file-name entry and the save
// of the settings, as the Save command does them.
class ExitSave {
 public:
  virtual ~ExitSave() = default;
  // The file-name entry; false when the user cancelled it with ESC.
  virtual bool AskFileName() = 0;
  // The save under the name asked for; false when a file could not be
  // written (the save has shown why on row 25).
  virtual bool SaveSettings() = 0;
};

class App;
// The program's save for End.
std::unique_ptr<ExitSave> MakeExitSave(App& app);

// End: "do you really want to end?" with Yes / No. Y offers the save and ends
// the program with status 0 unless the save failed (its error stays on row
// 25 and the editor goes on, so the setup is not lost); any other key
// returns.
class ConfirmExit {
 public:
  ConfirmExit(console::Console& console, ExitSave& save);
  // Returns only when the program goes on.
  void Run();

 private:
  void EraseDialog();

  console::Console& console_;
  ExitSave& save_;
};

}  // namespace tavlo::app
