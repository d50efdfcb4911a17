#pragma once

#include <string>

namespace tavlo::host {

class Machine;

// Where the screen is shown and the real keyboard read: the SDL2 window, or
// nothing at all in headless runs.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // Takes host events (keys into the machine's key stream and matrix, the
  // close button) and shows the screen when it changed since the last show.
  // Blocks up to waitMicroseconds for an event.
  virtual void Pump(Machine& machine, int waitMicroseconds) = 0;
  virtual void Bell() = 0;
  // Safe from any thread: ends a Pump that waits for an event now.
  virtual void Wake() {}
  virtual bool Headless() const = 0;
  // The window's title (UTF-8); nothing without a window.
  virtual void SetTitle(const std::string& title) { (void)title; }
};

}  // namespace tavlo::host
