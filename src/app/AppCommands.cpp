/*
 * Runs three commands as screens: the credits wait for a key or a timeout and clear themselves
 * away, while reset and end pass the work to App.
 */
#include "app/AppCommands.h"

#include <string_view>

#include "app/App.h"

namespace tavlo::app {

CreditsPopup::CreditsPopup(App& app) : console_(app.GetConsole()) {}

params::ScreenEnd CreditsPopup::Run() {
  static constexpr std::string_view kLines[3] = {
      "   TAVLO  GS sound module editor Version2.00",
      "        ****     Hit Any Key     ***        ",
      "   Shape every sound live, by ear and keys  ",
  };
  console_.SaveTextPage();
  console_.SetColourPair(0, console::kCyan);
  for (int i = 0; i < 3; ++i) {
    console_.LocateRowColumn(11 + i, 16);
    console_.Print(kLines[i]);
  }
  const console::ColourRoles& roles = console_.Roles();
  console_.DrawPanel(118, 158, 473, 209, roles.colDesk, roles.colShadow);
  console_.Sleep(6);
  console_.ReadKeyNoWait();  // the key that ended the wait
  console_.RestoreTextPage();
  // Takes the same corners as DrawPanel, so the fill covers the whole panel; change both together.
  console_.FilledBox(118, 158, 473, 209, roles.colPanel);
  return params::ScreenEnd::Done;
}

params::ScreenEnd ResetCommand::Run() {
  app_.Send().SendGsReset();
  app_.RestartFromDefaults();
  return params::ScreenEnd::Restarted;
}

params::ScreenEnd EndCommand::Run() {
  // Returns only when the user chooses to stay; otherwise the program ends inside this call.
  app_.End();
  return params::ScreenEnd::Done;
}

}  // namespace tavlo::app
