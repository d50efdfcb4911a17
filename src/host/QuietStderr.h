#pragma once

namespace tavlo::host {

// While it lives, what the process writes to standard error goes nowhere.
// The MIDI and audio libraries print their own diagnostics when they probe
// for servers and devices that are not there; the program reports a
// failure in one line of its own instead. Use it only around such probes.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace tavlo::host
