#pragma once

#include "console/Console.h"
#include "params/Screen.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// NOT-BUILT: stands in for a command whose screen does not exist yet. It
// waits for keys with the common keys working, so every other command can be
// chosen from it.
class NotBuiltScreen : public Screen {
 public:
  NotBuiltScreen(console::Console& console, ScreenHost& host) : console_(console), host_(host) {}
  ScreenEnd Run() override;

 private:
  console::Console& console_;
  ScreenHost& host_;
};

}  // namespace tavlo::params
