#include "files/FileCommand.h"

#include <utility>

namespace tavlo::files {

FileCommand::FileCommand(FileCommandKind kind, console::Console& console,
                         params::ParameterModel& model, midi::SendPath& sendPath,
                         std::string& basePath, std::function<ExportOptions()> exportSwitches)
    : kind_(kind),
      basePath_(basePath),
      exportSwitches_(std::move(exportSwitches)),
      dialog_(console),
      settings_(console, model, sendPath),
      gsd_(console, model, sendPath) {}

params::ScreenEnd FileCommand::Run() {
  const bool saving = kind_ == FileCommandKind::SaveSettings || kind_ == FileCommandKind::SaveGsd;
  std::string extension = kind_ == FileCommandKind::SaveSettings   ? ".DEF"
                          : kind_ == FileCommandKind::LoadSettings ? ".SET"
                                                                   : ".GSD";
  dialog_.AskFileName(basePath_, saving ? "保存する" : "読み込む", extension);
  if (extension == kEscMark) return params::ScreenEnd::Done;
  switch (kind_) {
    case FileCommandKind::SaveSettings:
      if (settings_.SaveSettings(basePath_, exportSwitches_ ? exportSwitches_() : ExportOptions{}))
        ++writes_;
      break;
    case FileCommandKind::LoadSettings:
      settings_.LoadSettings(basePath_);
      break;
    case FileCommandKind::SaveGsd:
      if (gsd_.SaveGsd(basePath_)) ++writes_;
      break;
    case FileCommandKind::LoadGsd:
      gsd_.LoadGsd(basePath_, false);
      break;
  }
  return params::ScreenEnd::Done;
}

}  // namespace tavlo::files
