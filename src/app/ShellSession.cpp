#include "app/ShellSession.h"

#include <chrono>

#include "host/Pc98Key.h"
#include "host/PseudoTerminal.h"
#include "host/TerminalScreen.h"
#include "host/TextEncoding.h"

namespace tavlo::app {
namespace {

namespace Key = console::Key;
using TerminalKey = host::TerminalScreen::Key;

// How long the terminal waits for output in one pass, and how long it must
// stay quiet (no output, no key) before the editor's idle wait runs: a
// headless run whose script is used up ends there, so a command that is
// still starting or ending gets this long first.
constexpr int kReadMicroseconds = 2000;
constexpr auto kQuiet = std::chrono::milliseconds(300);
constexpr int kIdleMicroseconds = 10000;

// Types one key of the editor's key stream into the terminal.
void Type(const std::string& key, bool ctrlHeld, host::PseudoTerminal& terminal,
          host::TerminalScreen& screen) {
  const int code = console::Console::KeyCode(key);
  if (code < Key::kExtended) {
    if (code == Key::Backspace) {
      terminal.Write("\x7f");  // the erase character of a terminal
      return;
    }
    bool plain = true;
    for (const unsigned char c : key) plain = plain && c < 0x80;
    terminal.Write(plain ? key : host::Cp932ToUtf8(key));
    return;
  }
  switch (code) {
    case Key::Up:
      return screen.PressKey(TerminalKey::Up);
    case Key::Down:
      return screen.PressKey(TerminalKey::Down);
    case Key::Left:
      return screen.PressKey(TerminalKey::Left);
    case Key::Right:
      return screen.PressKey(TerminalKey::Right);
    case Key::HomeClr:
      return screen.PressKey(TerminalKey::Home);
    case Key::Ins:
      return screen.PressKey(TerminalKey::Insert);
    case Key::Del:
      return screen.PressKey(TerminalKey::Delete);
    case Key::RollUp:
      return screen.PressKey(TerminalKey::PageUp);
    case Key::RollDown:
      return screen.PressKey(TerminalKey::PageDown);
    case Key::Vf1:
    case Key::Vf2:
      // The window turns Ctrl+Z into undo; a program in the shell gets the
      // ^Z a terminal sends for it (F11 and F12 alone send nothing).
      if (ctrlHeld) terminal.Write("\x1a");
      return;
    default:
      if (code >= Key::F1 && code <= Key::F10)
        screen.PressKey(TerminalKey::Function, code - Key::F1 + 1);
      return;
  }
}

}  // namespace

ShellSession::ShellSession(console::Console& console) : console_(console) {}

void ShellSession::Run(int firstRow, const std::string& commandLine) {
  const int rows = host::kTextRows - firstRow + 1;
  host::PseudoTerminal terminal(console_.Machine().Host(), rows, host::kTextColumns, commandLine);
  Show(firstRow, terminal);
}

void ShellSession::RunProgram(int firstRow, const std::vector<std::string>& arguments) {
  const int rows = host::kTextRows - firstRow + 1;
  host::PseudoTerminal terminal(rows, host::kTextColumns, arguments);
  Show(firstRow, terminal);
}

void ShellSession::Show(int firstRow, host::PseudoTerminal& terminal) {
  host::Machine& machine = console_.Machine();
  const int rows = host::kTextRows - firstRow + 1;
  if (!terminal.Started()) {
    console_.Beep();
    console_.LocateRowColumn(firstRow, 1);
    console_.Print(terminal.Error());
    return;
  }
  host::TerminalScreen screen(firstRow - 1, rows,
                              [&terminal](std::string_view reply) { terminal.Write(reply); });
  machine.Graphics().SetShown(false);
  auto lastActivity = std::chrono::steady_clock::now();
  std::string output;
  for (;;) {
    output.clear();
    bool active = terminal.Read(output, kReadMicroseconds);
    const bool running = terminal.Running();
    if (!running)
      while (terminal.Read(output, 0)) {
      }
    if (!output.empty()) {
      screen.Feed(output);
      screen.Draw(machine.Text());
    }
    if (!running) break;
    // The close button waits until the command processor has ended; then
    // the key wait takes it as End.
    if (const std::string key = console_.ReadKeyNoWait(); !key.empty()) {
      constexpr host::Pc98Key kCtrl = host::Pc98Key::Ctrl;
      const bool ctrlHeld =
          (machine.KeyGroupBits(host::KeyGroup(kCtrl)) & host::KeyBit(kCtrl)) != 0;
      Type(key, ctrlHeld, terminal, screen);
      active = true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (active)
      lastActivity = now;
    else if (now - lastActivity > kQuiet)
      machine.IdleWait(kIdleMicroseconds);  // short: the output does not wake it
  }
  machine.Graphics().SetShown(true);
}

}  // namespace tavlo::app
