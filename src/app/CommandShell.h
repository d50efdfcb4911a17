#pragma once

#include "console/Console.h"
#include "params/Screen.h"

namespace tavlo::app {

class App;

// SHIFT+f.10: the command processor on the whole screen below the line
// "EXIT で TAVLO に戻ります"; EXIT comes back to a fresh main screen (Part1).
class CommandShell final : public params::Screen {
 public:
  explicit CommandShell(App& app);
  params::ScreenEnd Run() override;

 private:
  App& app_;
  console::Console& console_;
};

}  // namespace tavlo::app
