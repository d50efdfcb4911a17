#pragma once

#include <string>
#include <vector>

#include "console/Console.h"
#include "host/PseudoTerminal.h"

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
  // A program the editor starts itself, with its arguments as they are: no
  // shell reads them.
  void RunProgram(int firstRow, const std::vector<std::string>& arguments);

 private:
  void Show(int firstRow, host::PseudoTerminal& terminal);

  console::Console& console_;
};

}  // namespace tavlo::app
