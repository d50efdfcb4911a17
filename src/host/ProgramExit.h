#pragma once

namespace tavlo::host {

// Thrown to end the program from anywhere with an exit status; main() catches
// it, writes the requested dumps and returns the status.
struct ProgramExit {
  int status = 0;
};

}  // namespace tavlo::host
