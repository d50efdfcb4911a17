#pragma once

#include <string>
#include <utility>

#include "console/Console.h"
#include "params/ScreenHost.h"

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

// Hands the current key to the common key handler with the screen's flag;
// true when the screen must end. A key the screen read ahead then goes back
// to the key stream: it belongs to the next screen.
inline bool CommonKeysEndScreen(ScreenHost& host, console::Console& console, int flag,
                                std::string& pending) {
  host.CommonKeys(flag);
  if (flag != -1) return false;
  console.UnreadKey(std::exchange(pending, std::string{}));
  return true;
}

}  // namespace tavlo::params
