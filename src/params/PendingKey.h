#pragma once

#include <string>

#include "console/Console.h"

namespace tavlo::params {

// A change is sent only when no further key waits, so a held value key sends
// the last value of its run. When the waiting key is not a value key (the
// user moved on, or chose another screen) the change is sent now: deferring
// it would leave the module without the value the screen shows.
inline bool SendDeferredBy(const std::string& pending) {
  if (pending.empty()) return false;
  const int code = console::Console::KeyCode(pending);
  return code == console::Key::RollUp || code == console::Key::RollDown;
}

}  // namespace tavlo::params
