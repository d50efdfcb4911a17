#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandPopup.h"
#include "app/CommandTable.h"
#include "app/ConfirmExit.h"
#include "app/KeyboardInstrument.h"
#include "console/Console.h"
#include "files/MessageListExport.h"
#include "host/Machine.h"
#include "host/MidiInput.h"
#include "host/OutputConfig.h"
#include "host/OutputDevices.h"
#include "midi/DeviceStartUp.h"
#include "midi/OutputPort.h"
#include "midi/PlayerLink.h"
#include "midi/ResidentPlayer.h"
#include "midi/SendPath.h"
#include "params/EditHistory.h"
#include "params/ParameterModel.h"
#include "params/PlayerMonitor.h"
#include "params/Screen.h"
#include "params/ScreenHost.h"

namespace tavlo::app {

class Options;
class Configuration;

// The program: owns the console, the model, the send path and the screens
// of the command table, runs the start-up and the command loop.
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
  // End: silences the module (without a resident player) and asks whether
  // to end; returns when the user stays.
  void End();
  // Silences the module (without a resident player) and ends the program
  // with the given status.
  [[noreturn]] void EndProgram(int status = 0);

  // params::ScreenHost
  void CommonKeys(int& flag) override;
  void ToggleLock();
  int CurrentMode() const override { return static_cast<int>(currentMode_); }
  uint16_t PlayerVersionWord() const override { return resident_.VersionWord(); }
  int GetSectionLines(std::string_view name, std::vector<std::string>& lines) override;

  void MarkFollowCacheUnseen(int first, int last) override;
  void WritePlayerController(int offset, uint8_t value) override;

  // console::WaitHooks
  void BeginWait() override { monitor_.BeginWait(); }
  void OnModuleCells(ModuleCellsShown shown) override { monitor_.OnModuleCells(std::move(shown)); }
  void PlayerMonitor(int& barFlag) override { monitor_.Pass(barFlag); }
  // Also while a player that was there has ended: the passes look for a new one.
  bool Monitoring() const override { return resident_.Above(midi::PlayerVersion::kMonitor); }
  int MonitorSleep() override { return monitor_.SleepMicroseconds(); }
  void PlayKeyboard(std::string& lastKey) override;
  void CloseRequested() override;
  // Also params::ScreenHost's, for a screen without a key wait.
  void KeyHandled(int keyCode) override { history_.KeyHandled(keyCode); }
  void WaitEnded() override { history_.Absorb(); }

  // vf.1, vf.2 and SHIFT+f.9 on every screen: the model goes back or
  // forward by one step, or shows the other setup; the module gets the
  // values that changed and the screen shows them.
  void Undo();
  void Redo();
  void Compare();
  // The undo history and the compare: a command that stores a whole setup
  // while it reads keys makes it one step with params::EditStepScope.
  params::EditHistory& History() { return history_; }

  console::Console& GetConsole() { return console_; }
  params::ParameterModel& Model() { return model_; }
  midi::SendPath& Send() { return send_; }
  const std::string& BasePath() const { return basePath_; }
  const std::string& SongPath() const { return songPath_; }
  // The file commands change it to the name the user chose.
  std::string& BasePath() { return basePath_; }
  // "/DEFD", "/MEXD" and "/S:" as the message-list export reads them.
  files::ExportOptions ExportSwitches();
  // Where Read and Verify find the module's answers, and the device ID they
  // ask (11h with "/D+", as every message then goes to).
  const std::shared_ptr<host::ExclusiveQueue>& ModuleAnswers() const { return moduleAnswers_; }
  uint8_t ModuleDeviceId();

 private:
  params::MonitorSwitches MonitorSwitches();
  void ReturnToPreviousScreen();
  void SetPartButton(int part);
  void MarkNoteReceive(int part, bool on);
  void TakeOverSong();
  void TakeUpNewSong();
  void PrintUsageText();
  void LoadConfigurationOrEnd();
  void AttachOutputs();
  void OpenMidiInput();
  // The GS reset and the whole setup again, for a reader of a virtual port
  // that connected after the start-up had sent them.
  void SendSetupToNewReader();
  // What a command of the loop stored is one undo step, named after it; a
  // Load's setup or a Save's is the one the compare goes back to.
  void EndOfCommand(Mode mode, uint64_t revision, bool written);
  void ShowRestored(const params::Restored& restored, bool undone);
  void ShowChangedValues();
  // "A" or "B" at the end of the title row, once the compare was used.
  void ShowCompareMark();

  host::Machine& machine_;
  console::Console console_;
  std::unique_ptr<Options> options_;
  std::unique_ptr<Configuration> configuration_;
  params::ParameterModel model_;
  midi::PlayerLink player_;
  midi::ResidentPlayer resident_;
  midi::OutputPort port_;
  midi::SendPath send_;
  params::PlayerMonitor monitor_;
  // One per row of CommandTable(), in its order.
  std::vector<std::unique_ptr<params::Screen>> screens_;
  KeyboardInstrument instrument_;

  Mode currentMode_ = Mode::None;
  Mode previousMode_ = Mode::None;
  std::string basePath_;
  // The resident player's song, empty without one; HELP's document command
  // may replace it.
  std::string songPath_;
  std::string docDefault_;
  std::string viewerCommand_;
  host::OutputConfig outputs_;
  std::unique_ptr<host::MidiInput> midiIn_;
  // The module's answers: from its MIDI OUT (moduleIn_, or midiIn_ when one
  // port brings both) or from the built-in synthesizer.
  std::shared_ptr<host::ExclusiveQueue> moduleAnswers_;
  std::unique_ptr<host::MidiInput> moduleIn_;
  std::unique_ptr<ExitSave> exitSave_;
  std::unique_ptr<CommandPopup> commandPopup_;
  host::AttachedOutputs attached_;
  midi::StartUpOutput chosen_ = midi::StartUpOutput::None;
  params::EditHistory history_{model_};
  // The part table a main screen drew last (All and Display keep it).
  Mode tableShown_ = Mode::Part1;
  bool compareUsed_ = false;
  // The monitor's switches, and the version of the switch text they were
  // read from.
  params::MonitorSwitches switches_;
  std::optional<uint64_t> switchesRead_;
};

}  // namespace tavlo::app
