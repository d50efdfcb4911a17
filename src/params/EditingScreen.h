#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"
#include "params/Screen.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// What every editing screen works with: the console, the model, the send
// path and the program around it, and the key it has read ahead.
class EditingScreen : public Screen {
 protected:
  EditingScreen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
                ScreenHost& host)
      : console_(console), model_(model), sendPath_(sendPath), host_(host) {}

  console::Console& console_;
  ParameterModel& model_;
  midi::SendPath& sendPath_;
  ScreenHost& host_;
  std::string pending_;
};

}  // namespace tavlo::params
