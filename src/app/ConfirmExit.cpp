#include "app/ConfirmExit.h"

#include <string>

#include "host/ProgramExit.h"

namespace tavlo::app {

ConfirmExit::ConfirmExit(console::Console& console, ExitSave& save)
    : console_(console), save_(save) {}

void ConfirmExit::Run() {
  const std::string blank(50, ' ');
  console_.SaveTextPage();
  console_.SetColour(console::kRed);
  console_.LocateRowColumn(12, 13);
  console_.Print(blank);
  console_.LocateRowColumn(13, 13);
  console_.Print(console::Sjis("   --------  終了してもよろしいですか。--------   "));
  console_.LocateRowColumn(14, 13);
  console_.Print("                   ( Yes / No )                   ");
  console_.LocateRowColumn(15, 13);
  console_.Print(blank);
  console_.SetColourPair(0, console::kRed);
  console_.LocateRowColumn(14, 34);
  console_.Print("Y");
  console_.LocateRowColumn(14, 40);
  console_.Print("N");
  console_.DrawPanel(93, 174, 496, 241, console_.Roles().colDesk, 3);

  const std::string answer = console_.ReadChar();
  if (answer != "y" && answer != "Y") {
    EraseDialog();
    return;
  }
  console_.RestoreTextPage();
  if (save_.AskFileName()) {
    EraseDialog();
    // A failed save has shown its error on row 25; ending now would lose
    // the setup, so the editor goes on.
    if (!save_.SaveSettings()) return;
  }
  console_.SetColour(console::kWhite);
  console_.ClearScreen();
  throw host::ProgramExit{0};
}

namespace {

// NOT-BUILT: the file-name entry and the settings save come with the files;
// until then End offers no save and behaves as after ESC in the entry.
class NoExitSave final : public ExitSave {
 public:
  bool AskFileName() override { return false; }
  bool SaveSettings() override { return false; }
};

}  // namespace

std::unique_ptr<ExitSave> MakeExitSave(App&) { return std::make_unique<NoExitSave>(); }

void ConfirmExit::EraseDialog() {
  console_.SetColour(console::kWhite);
  console_.RestoreTextPage();
  console_.FilledBox(93, 174, 497, 242, console_.Roles().colPanel);
}

}  // namespace tavlo::app
