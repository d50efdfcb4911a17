/*
 * Runs one file command from start to end: the kind fixes the extension and the prompt, the dialog
 * turns them into a name, and the matching file object does the work. The base path is a reference
 * to the caller's string, so a chosen name stays there for the next run. The song path is a
 * pointer looked at in each run; it may be null, and its string must outlive the command.
 */
#include "files/FileCommand.h"

#include <utility>

#include "files/LoadedValues.h"

namespace tavlo::files {

namespace {

constexpr std::string_view kSetupSuffix = "-setup";

// The song's path without its extension, with "-setup".
std::string SongSetupName(const std::string& songPath) {
  return BaseName(songPath) + std::string(kSetupSuffix);
}

}  // namespace

// setup_ is built from settings_, so settings_ must stay declared before it in the class; the
// order of this list does not decide that.
FileCommand::FileCommand(FileCommandKind kind, console::Console& console,
                         params::ParameterModel& model, midi::SendPath& sendPath,
                         std::string& basePath, std::function<ExportOptions()> exportSwitches,
                         const std::string* songPath)
    : kind_(kind),
      basePath_(basePath),
      exportSwitches_(std::move(exportSwitches)),
      songPath_(songPath),
      dialog_(console),
      settings_(console, model, sendPath),
      setup_(console, model, sendPath, settings_),
      gsd_(console, model, sendPath) {}

params::ScreenEnd FileCommand::Run() {
  const bool saving = kind_ != FileCommandKind::LoadSettings && kind_ != FileCommandKind::LoadGsd;
  std::string extension = kind_ == FileCommandKind::SaveSettings   ? ".DEF"
                          : kind_ == FileCommandKind::LoadSettings ? ".SET"
                          : kind_ == FileCommandKind::ExportSmf    ? ".MID"
                                                                   : ".GSD";
  if (kind_ == FileCommandKind::LoadSettings) dialog_.ListAlso(kSetupExtensions);
  const bool besideSong = kind_ == FileCommandKind::ExportSmf && songPath_ && !songPath_->empty();
  // The song's setup file is offered once; the base path is left as it was.
  std::string songSetup = besideSong ? SongSetupName(*songPath_) : std::string();
  // AskFileName writes through this reference after ESC too, so basePath_ can change although no
  // file work follows.
  std::string& name = besideSong ? songSetup : basePath_;
  dialog_.AskFileName(name, saving ? "保存する" : "読み込む", extension);
  if (extension == kEscMark) return params::ScreenEnd::Done;
  switch (kind_) {
    case FileCommandKind::SaveSettings:
      // Calling an empty std::function throws, so default options stand in for it.
      if (settings_.SaveSettings(basePath_, exportSwitches_ ? exportSwitches_() : ExportOptions{}))
        ++writes_;
      break;
    case FileCommandKind::LoadSettings:
      // The dialog lists setup files as well and returns them with their extension, which picks
      // the loader here.
      if (HasSetupExtension(basePath_))
        setup_.LoadSetup(basePath_);
      else
        settings_.LoadSettings(basePath_);
      break;
    case FileCommandKind::SaveGsd:
      if (gsd_.SaveGsd(basePath_)) ++writes_;
      break;
    case FileCommandKind::LoadGsd:
      gsd_.LoadGsd(basePath_, false);
      break;
    case FileCommandKind::ExportSmf:
      setup_.ExportSmf(name, besideSong ? *songPath_ : std::string());
      break;
  }
  return params::ScreenEnd::Done;
}

}  // namespace tavlo::files
