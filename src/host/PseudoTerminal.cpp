/*
 * Runs a child process on a pseudo-terminal and carries bytes between it and the caller. Both
 * constructors lead to Start, which forks, sets up the child's environment and leaves the parent
 * with a non-blocking master descriptor. Read and Write work on that descriptor, while Running
 * polls the child's pid and forgets it once the child is gone. The descriptor outlives the child,
 * so output left behind can still be read until the destructor closes it.
 */
#include "host/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wordexp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "host/HostAccess.h"

namespace tavlo::host {

std::string PseudoTerminal::CommandProcessor(const HostAccess& host) {
  const std::optional<std::string> shell = host.GetEnv("SHELL");
  if (shell && shell->starts_with('/') && ::access(shell->c_str(), X_OK) == 0) return *shell;
  return "/bin/sh";
}

PseudoTerminal::PseudoTerminal(const HostAccess& host, int rows, int columns,
                               const std::string& commandLine) {
  const std::string shell = CommandProcessor(host);
  if (commandLine.empty())
    Start(rows, columns, {shell}, false);
  else
    Start(rows, columns, {shell, "-c", commandLine}, false);
}

PseudoTerminal::PseudoTerminal(int rows, int columns, const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) {
    error_ = "no program to run";
    return;
  }
  Start(rows, columns, arguments, true);
}

void PseudoTerminal::Start(int rows, int columns, const std::vector<std::string>& arguments,
                           bool searchPath) {
  // Made before the fork: the child only calls what is safe there.
  std::vector<char*> argv;
  // exec wants mutable char pointers, so argv points into these copies, which must stay alive and
  // unchanged until the exec.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string failure = "cannot run " + arguments.front() + ": ";
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  const pid_t pid = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) {
    error_ = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    // Started() tests this descriptor, so a failed fork has to leave it negative.
    master_ = -1;
    return;
  }
  if (pid == 0) {
    // The child: none of the editor's descriptors (MIDI, audio, files), the
    // default signal handling, and the terminal type the screen emulates.
    ::closefrom(3);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP})
      ::signal(signal, SIG_DFL);
    // xterm-color: xterm's sequences without the repeat sequence, which
    // the screen does not draw (TerminalScreen::Feed).
    ::setenv("TERM", "xterm-color", 1);
    ::setenv("LINES", std::to_string(rows).c_str(), 1);
    ::setenv("COLUMNS", std::to_string(columns).c_str(), 1);
    if (searchPath)
      ::execvp(argv[0], argv.data());
    else
      ::execv(argv[0], argv.data());
    // Reached only when exec failed. The parent has already counted the child as started, so the
    // reason goes out through the terminal, where Read picks it up as ordinary output. It is taken
    // before the writes, which could change errno.
    const char* reason = std::strerror(errno);
    for (const std::string_view part :
         {std::string_view(failure), std::string_view(reason), std::string_view("\n")}) {
      [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, part.data(), part.size());
    }
    ::_exit(127);
  }
  child_ = pid;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  if (child_ > 0 && Running()) {
    ::kill(child_, SIGHUP);
    // Up to 50 waits of 10 ms give the child about half a second to end after the hang-up.
    for (int i = 0; i < 50 && Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Running()) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::Running() {
  if (child_ <= 0) return false;
  int status = 0;
  const pid_t done = ::waitpid(child_, &status, WNOHANG);
  // ECHILD means there is no such child left to wait for, so it counts as ended too. Clearing the
  // pid keeps later calls from waiting on or signalling a number the system may have reused.
  if (done == child_ || (done < 0 && errno == ECHILD)) {
    child_ = -1;
    return false;
  }
  return true;
}

bool PseudoTerminal::Read(std::string& output, int timeoutMicroseconds) {
  if (master_ < 0) return false;
  pollfd descriptor{master_, POLLIN, 0};
  // poll takes milliseconds, so the time is rounded up: 1 becomes 1 ms and 1500 becomes 2 ms,
  // while 0 stays a check without waiting.
  const int ready = ::poll(&descriptor, 1, (timeoutMicroseconds + 999) / 1000);
  if (ready <= 0 || (descriptor.revents & POLLIN) == 0) return false;
  char buffer[4096];
  bool got = false;
  // Draining until read fails relies on the descriptor being non-blocking; otherwise the last read
  // would wait for more output.
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: all read; EIO: the child closed the terminal
    output.append(buffer, static_cast<size_t>(n));
    got = true;
  }
  return got;
}

void PseudoTerminal::Write(std::string_view bytes) {
  while (master_ >= 0 && !bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    // A full terminal buffer ends up here, and the rest of the bytes are given up.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::optional<std::vector<std::string>> SplitCommand(const std::string& command) {
  wordexp_t words{};
  // WRDE_NOCMD makes a command substitution an error, so such text gives nullopt. Variables, a
  // leading tilde and file patterns are still expanded.
  if (::wordexp(command.c_str(), &words, WRDE_NOCMD) != 0) {
    ::wordfree(&words);
    return std::nullopt;
  }
  std::vector<std::string> split(words.we_wordv, words.we_wordv + words.we_wordc);
  ::wordfree(&words);
  return split;
}

}  // namespace tavlo::host
