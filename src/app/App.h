#pragma once

#include <memory>
#include <string>

#include "console/Console.h"
#include "host/Machine.h"
#include "host/OutputConfig.h"
#include "midi/OutputPort.h"
#include "midi/PlayerLink.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"
#include "params/ScreenHost.h"

namespace tavlo::params {
class SystemScreen;
class Part1Screen;
class Part2Screen;
class PatchScreen;
}  // namespace tavlo::params
namespace tavlo::tools {
class StudyMode;
class DrumWindow;
}  // namespace tavlo::tools

namespace tavlo::app {

class Options;
class Configuration;

// The program: owns the console, the model, the send path and the screens,
// runs the start-up and the command loop.
class App final : public console::WaitHooks, public params::ScreenHost {
 public:
  // commandLineTail: the program's own switches as typed (host options
  // already taken out).
  App(host::Machine& machine, const std::string& commandLineTail, host::OutputConfig outputs = {});
  ~App() override;

  // The start-up sequence; ends only through host::ProgramExit.
  void StartUp();
  // The part of the start-up that Reset runs again.
  void RestartFromDefaults();

  void DrawMainFrame();
  void DrawMainScreen();
  void CommandLoop();

  // params::ScreenHost
  void CommonKeys(int& flag) override;
  int CurrentMode() const override { return currentMode_; }
  uint16_t PlayerVersionWord() const override { return player_.VersionWord(); }
  int GetSectionLines(std::string_view name, std::vector<std::string>& lines) override;

  // console::WaitHooks
  void PlayKeyboard(std::string& lastKey) override;
  void CloseRequested() override;

  console::Console& GetConsole() { return console_; }
  params::ParameterModel& Model() { return model_; }
  midi::SendPath& Send() { return send_; }
  const std::string& BasePath() const { return basePath_; }
  int NoPlayerOrPaused() const { return noPlayerOrPaused_; }

 private:
  void PrintMenuLine(std::string_view line);
  void PrintChannel(int part, int colour, int background = -1);
  void ShowCredits();
  void WaitInPlaceholder();
  void ReturnToPreviousScreen();
  // A pop-up that a common key ended leaves that key to choose the next
  // command; one closed by its own key returns to the screen before.
  void AfterPopup(bool closedByItsOwnKey);
  void EndProgram();
  void SetPartButton(int part);
  void MarkNoteReceive(int part, bool on);
  void PrintUsageText();
  void LoadConfigurationOrEnd();
  void AttachOutputs();

  host::Machine& machine_;
  console::Console console_;
  std::unique_ptr<Options> options_;
  std::unique_ptr<Configuration> configuration_;
  params::ParameterModel model_;
  midi::PlayerLink player_;
  midi::OutputPort port_;
  midi::SendPath send_;
  std::unique_ptr<params::SystemScreen> systemScreen_;
  std::unique_ptr<params::Part1Screen> part1Screen_;
  std::unique_ptr<params::Part2Screen> part2Screen_;
  std::unique_ptr<tools::StudyMode> studyMode_;
  std::unique_ptr<tools::DrumWindow> drumWindow_;
  std::unique_ptr<params::PatchScreen> patchScreen_;

  int currentMode_ = 0;
  int previousMode_ = 0;
  int noPlayerOrPaused_ = 0;
  std::string basePath_;
  std::string songPath_;
  std::string docDefault_;
  std::string viewerCommand_;
  host::OutputConfig outputs_;
};

}  // namespace tavlo::app
