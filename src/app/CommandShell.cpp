/*
 * Gives the whole screen to the command processor until it exits, then redraws the main screen and
 * ends as if F3 had been pressed.
 */
#include "app/CommandShell.h"

#include "app/App.h"
#include "app/ShellSession.h"

namespace tavlo::app {
namespace {

constexpr int kShellBackground = 0x116;  // dark blue behind the command processor
constexpr int kDeskColour = 0xB98;

}  // namespace

CommandShell::CommandShell(App& app) : app_(app), console_(app.GetConsole()) {}

params::ScreenEnd CommandShell::Run() {
  // Read once, so the palette is changed both before and after the shell, or not at all.
  const bool sixteenColours = console_.Roles().colBar == 8;
  if (sixteenColours) console_.SetPalette(0, kShellBackground);
  console_.SetColour(console::kWhite);
  console_.ClearScreen();
  console_.Locate(101);
  console_.Print(console::Sjis("EXIT で TAVLO に戻ります"));
  ShellSession(console_).Run(2);
  if (sixteenColours) console_.SetPalette(console_.Roles().colDesk, kDeskColour);
  console_.SetColour(console::kWhite);
  console_.ClearScreen();
  app_.DrawMainScreen();
  // F3 is Part1's key in the command table.
  console_.LastKey() = console::Console::KeyText(console::Key::F3);
  return params::ScreenEnd::Key;
}

}  // namespace tavlo::app
