#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::host {

class HostAccess;

// A child process on a pseudo-terminal of the given size: the command
// processor ($SHELL, else /bin/sh), interactive or running one command line.
// Ending the object ends the child (hang-up, then kill) and reaps it.
class PseudoTerminal {
 public:
  // The command processor the user runs: $SHELL when it names an absolute
  // path, else /bin/sh.
  static std::string CommandProcessor(const HostAccess& host);

  // Starts the command processor; with a command line it runs that one
  // line (-c) and ends. On failure Started() is false and Error() says why.
  PseudoTerminal(const HostAccess& host, int rows, int columns,
                 const std::string& commandLine = "");
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Whether the child was started (Error() says why not).
  bool Started() const { return master_ >= 0; }
  // Whether the child is still running (reaps it when it ended).
  bool Running();
  const std::string& Error() const { return error_; }

  // Waits up to timeoutMicroseconds for output; appends what came. Returns
  // false when there was none (or the terminal closed).
  bool Read(std::string& output, int timeoutMicroseconds);
  // Types into the terminal. Bytes the child does not take now are dropped
  // rather than blocking the editor.
  void Write(std::string_view bytes);

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::string error_;
};

// One argument for a shell command line: the text in single quotes, each
// single quote in it written as '\'' so nothing in it is interpreted.
std::string ShellQuote(std::string_view text);

}  // namespace tavlo::host
