#pragma once

#include <cstdint>

namespace tavlo::host {

// Time as the program sees it: real in the window, virtual (advanced only by
// the program's own waits) in headless runs, so those are deterministic.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t Microseconds() const = 0;
  // Lets the given time pass (sleeps, or advances the virtual clock).
  virtual void Delay(uint64_t microseconds) = 0;
  virtual bool Virtual() const = 0;
};

}  // namespace tavlo::host
