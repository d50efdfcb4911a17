#include "host/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  const pid_t pid = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) {
    error_ = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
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
    if (commandLine.empty())
      ::execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(shell.c_str(), shell.c_str(), "-c", commandLine.c_str(), static_cast<char*>(nullptr));
    const std::string message = "cannot run " + shell + ": " + std::strerror(errno) + "\r\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(127);
  }
  child_ = pid;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  if (child_ > 0 && Running()) {
    ::kill(child_, SIGHUP);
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
  if (done == child_ || (done < 0 && errno == ECHILD)) {
    child_ = -1;
    return false;
  }
  return true;
}

bool PseudoTerminal::Read(std::string& output, int timeoutMicroseconds) {
  if (master_ < 0) return false;
  pollfd descriptor{master_, POLLIN, 0};
  const int ready = ::poll(&descriptor, 1, (timeoutMicroseconds + 999) / 1000);
  if (ready <= 0 || (descriptor.revents & POLLIN) == 0) return false;
  char buffer[4096];
  bool got = false;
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
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace tavlo::host
