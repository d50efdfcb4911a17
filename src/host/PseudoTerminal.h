#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::host {

class HostAccess;

// A child process on a pseudo-terminal of the given size: the command
// processor ($SHELL, else /bin/sh), interactive or running one command line
// the user typed, or a program the editor starts itself with its arguments
// (no shell reads them). Ending the object ends the child (hang-up, then
// kill) and reaps it.
class PseudoTerminal {
 public:
  // The command processor the user runs: $SHELL when it names an absolute
  // path, else /bin/sh.
  static std::string CommandProcessor(const HostAccess& host);

  // Starts the command processor; with a command line it runs that one
  // line (-c) and ends. On failure Started() is false and Error() says why.
  PseudoTerminal(const HostAccess& host, int rows, int columns,
                 const std::string& commandLine = "");
  // Runs arguments[0] (looked up in PATH) with the arguments as they are.
  PseudoTerminal(int rows, int columns, const std::vector<std::string>& arguments);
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
  // Forks the child on the terminal; in the child, runs exec and reports
  // what it could not run.
  void Start(int rows, int columns, const std::vector<std::string>& arguments, bool searchPath);

  int master_ = -1;
  pid_t child_ = -1;
  std::string error_;
};

// The words of a command the user configured ("less -R", "'my viewer' -x"),
// split as a POSIX shell splits them, quotes and all, but with no command
// substitution; nothing when the text does not split.
std::optional<std::vector<std::string>> SplitCommand(const std::string& command);

}  // namespace tavlo::host
