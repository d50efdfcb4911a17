#pragma once

#include <functional>
#include <string>

#include "console/Console.h"
#include "files/FileNameDialog.h"
#include "files/GsdFiles.h"
#include "files/MessageListExport.h"
#include "files/SettingsFiles.h"
#include "files/SetupFiles.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"
#include "params/Screen.h"

namespace tavlo::files {

enum class FileCommandKind { SaveSettings, LoadSettings, SaveGsd, LoadGsd, ExportSmf };

// Save, Load, GSD_S, GSD_L and SMF: the file-name dialog on the base path
// (SMF beside a song: the song's name with "-setup"), then, unless the user
// cancelled, the file work on the name it returned.
class FileCommand final : public params::Screen {
 public:
  FileCommand(FileCommandKind kind, console::Console& console, params::ParameterModel& model,
              midi::SendPath& sendPath, std::string& basePath,
              std::function<ExportOptions()> exportSwitches, const std::string* songPath = nullptr);
  params::ScreenEnd Run() override;
  // How many runs wrote their files.
  int Writes() const { return writes_; }

 private:
  FileCommandKind kind_;
  int writes_ = 0;
  std::string& basePath_;
  std::function<ExportOptions()> exportSwitches_;
  const std::string* songPath_;
  FileNameDialog dialog_;
  SettingsFiles settings_;
  SetupFiles setup_;
  GsdFiles gsd_;
};

}  // namespace tavlo::files
