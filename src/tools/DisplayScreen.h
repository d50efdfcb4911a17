#pragma once

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/NotBuiltScreen.h"
#include "params/ParameterModel.h"
#include "params/ScreenHost.h"

namespace tavlo::tools {

// NOT-BUILT: the "Display" screen, the display pattern editor. A placeholder
// until it is built: it waits with the common keys working.
class DisplayScreen final : public params::NotBuiltScreen {
 public:
  DisplayScreen(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath,
                params::ScreenHost& host)
      : NotBuiltScreen(console, host) {
    (void)model;
    (void)sendPath;
  }
};

}  // namespace tavlo::tools
