#include "app/ConfirmExit.h"

#include <string>

#include "app/App.h"
#include "files/FileNameDialog.h"
#include "files/SettingsFiles.h"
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

// As the Save command does it: the file-name entry on the base path, then
// the settings, the message list and the raw bytes under that name.
class SettingsExitSave final : public ExitSave {
 public:
  explicit SettingsExitSave(App& app)
      : app_(app),
        dialog_(app.GetConsole()),
        settings_(app.GetConsole(), app.Model(), app.Send()) {}
  bool AskFileName() override {
    std::string extension = ".DEF";
    dialog_.AskFileName(app_.BasePath(), "保存する", extension);
    return extension != files::kEscMark;
  }
  bool SaveSettings() override {
    return settings_.SaveSettings(app_.BasePath(), app_.ExportSwitches());
  }

 private:
  App& app_;
  files::FileNameDialog dialog_;
  files::SettingsFiles settings_;
};

}  // namespace

std::unique_ptr<ExitSave> MakeExitSave(App& app) { return std::make_unique<SettingsExitSave>(app); }

void ConfirmExit::EraseDialog() {
  console_.SetColour(console::kWhite);
  console_.RestoreTextPage();
  console_.FilledBox(93, 174, 497, 242, console_.Roles().colPanel);
}

}  // namespace tavlo::app
