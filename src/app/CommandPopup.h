#pragma once

#include <functional>
#include <string>

#include "app/Options.h"
#include "console/Console.h"
#include "host/HostAccess.h"
#include "params/ParameterModel.h"
#include "params/Screen.h"

namespace tavlo::app {

// HELP: a one-line command pop-up that never covers the current part's row.
// "OP" edits the switches, "/n" (or "0") sets the value the screen
// highlights, "H", "?" and "TXT" show the song's document in the viewer of
// tavlo.ini, "C" tunes the two background colours; any other text runs as a
// command line.
class CommandPopup {
 public:
  struct Context {
    Options& options;
    const std::string& viewerCommand;
    const std::string& docDefault;
    std::function<void()> drawMainFrame;
    std::function<void()> drawMainScreen;
  };

  CommandPopup(console::Console& console, const params::ParameterModel& model, Context context);

  // How the screen under the pop-up stands afterwards.
  enum class End {
    Kept,     // as it was, with what "/n" changed shown: the screen goes on
    Redrawn,  // the main screen was drawn anew: the screen must start again
  };

  // path: the song's path; the document command leaves the document's path
  // there. currentMode: the command or screen in force; screen: the one
  // running, which "/n" asks to set its highlighted value (none: a beep).
  End Run(std::string& path, int currentMode, params::Screen* screen);

  // The song's document: its path up to the first "." of the file name and
  // the extension (in either case, as it exists), else docDefault.
  static std::string DocumentPath(const host::HostAccess& host, const std::string& songPath,
                                  const std::string& extension, const std::string& docDefault);

 private:
  void EditOptions(int row);
  void SetHighlightedValue(const std::string& text, params::Screen* screen);
  void ShowDocument(std::string& path, const std::string& command);
  void TuneColours(int row);
  void RunCommandLine(const std::string& text);

  console::Console& console_;
  const params::ParameterModel& model_;
  Context context_;
};

}  // namespace tavlo::app
