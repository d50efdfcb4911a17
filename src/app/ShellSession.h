#pragma once

#include <string>

#include "console/Console.h"

namespace tavlo::app {

// The command processor on a pseudo-terminal drawn into the text plane from
// a row down to row 25, with the keyboard (or the key script) typing into
// it and the graphics plane off, until the command processor ends.
class ShellSession {
 public:
  explicit ShellSession(console::Console& console);

  // commandLine empty: the interactive command processor; otherwise that
  // one command line, run as typed. firstRow is 1-based.
  void Run(int firstRow, const std::string& commandLine = "");

 private:
  console::Console& console_;
};

}  // namespace tavlo::app
