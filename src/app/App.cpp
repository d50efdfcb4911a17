/*
 * Brings the editor up, then runs one command screen after another until a host::ProgramExit is
 * thrown. Control passes through console_.LastKey(): the key that ended one screen chooses the
 * next in CommandLoop, and code that wants a certain screen writes that screen's key there. During
 * a key wait the console calls back into the App for the player's monitor and the MIDI input.
 * Changed values live in model_ and leave through send_, and history_ is told at the end of each
 * command. StartUp has to detect the resident player first, because outputs, configuration and the
 * reset depend on its presence.
 */
#include "app/App.h"

#include <cstdio>
#include <iostream>

#include "app/Configuration.h"
#include "app/MenuLines.h"
#include "app/Options.h"
#include "app/PlayerStartUp.h"
#include "app/RowText.h"
#include "app/WindowTitle.h"
#include "files/FileCommand.h"
#include "files/GsdFiles.h"
#include "files/LoadedValues.h"
#include "host/OutputDevices.h"
#include "host/PlayerLocks.h"
#include "host/ProgramExit.h"
#include "midi/DeviceStartUp.h"
#include "params/ControllerTable.h"
#include "params/EditingRules.h"
#include "params/ExclusiveTable.h"
#include "params/ModelSetUp.h"
#include "params/ModelSnapshot.h"
#include "params/PartChannel.h"
#include "params/StepText.h"
#include "params/SystemScreen.h"
#include "params/ValueLocks.h"
#include "params/ValueMessages.h"

namespace tavlo::app {

namespace Key = console::Key;
using host::Pc98Key;

// The members are built in the order the class declares them, so one that takes another by
// reference (resident_ with player_, send_ with port_ and resident_, monitor_ with send_) has to
// be declared after it. The wake callbacks hold the machine by reference, so it must outlive the
// App.
App::App(host::Machine& machine, const std::string& commandLineTail, host::OutputConfig outputs)
    : machine_(machine),
      console_(machine),
      options_(std::make_unique<Options>(commandLineTail, machine.GetEnv("TAVLO"))),
      configuration_(std::make_unique<Configuration>(machine.GetEnv("TAVLOINI"), machine.Host())),
      resident_(console_, player_),
      port_(machine),
      send_(console_, port_, resident_, model_,
            [this](std::string_view name) { return options_->FindOption(name) != 0; }),
      monitor_(console_, model_, send_, resident_, *this, [this] { return MonitorSwitches(); }),
      instrument_(console_, model_, send_),
      outputs_(std::move(outputs)),
      moduleAnswers_(std::make_shared<host::ExclusiveQueue>([&machine] { machine.Wake(); })) {
  // The console keeps calling this object during its key waits, and many lambdas below capture
  // this, so the App has to stay at one address.
  console_.SetWaitHooks(this);
  monitor_.OnNewSong([this] { TakeUpNewSong(); });
  // The player's changes end the key wait's sleep from the link's thread.
  player_.SetWake([&machine] { machine.Wake(); });
  exitSave_ = MakeExitSave(*this);
  commandPopup_ = std::make_unique<CommandPopup>(
      console_, model_,
      CommandPopup::Context{*options_, viewerCommand_, docDefault_, [this] { DrawMainFrame(); },
                            [this] { DrawMainScreen(); }});
  // A row without a factory still gets a null entry. That keeps screens_ parallel to
  // CommandTable(), so RowIndex() of a row is also its index here.
  for (const CommandRow& row : CommandTable())
    screens_.push_back(row.make != nullptr ? row.make(*this) : nullptr);
}

App::~App() {
  // The inputs' callbacks go through this object to wake the machine, so both are closed first,
  // and live input is switched off once neither is left.
  moduleIn_.reset();
  midiIn_.reset();
  machine_.SetLiveInput(false);
}

// --- start-up ----------------------------------------------------------------

void App::StartUp() {
  // The fixed start-up values live in the members' initialisers; the base
  // path follows the current directory.
  const std::string directory = machine_.CurrentDirectory();
  // In the root directory the separator is already there: "/" gives "/TAVLO", while "/home" gives
  // "/home/TAVLO".
  basePath_ = directory + (directory.ends_with('/') ? "TAVLO" : "/TAVLO");
  model_.currentPart = 1;
  model_.currentRow = 1;

  if (options_->FindOption("/TN") == 0) PrintUsageText();
  // Has to precede the Resident() tests below, which decide on the outputs, the device probe and
  // the reset.
  player_.Detect();
  resident_.Start();
  std::vector<std::string> errors;
  // Settings that cannot be applied are reported and the start goes on.
  host::ApplyHostSettings(configuration_->GetHostSettings(), outputs_, errors);
  for (const std::string& error : errors) std::cerr << "tavlo: " << error << "\n";
  // With a resident player attached_ keeps its initial state, since no outputs are attached here.
  if (!player_.Resident()) AttachOutputs();
  OpenMidiInput();
  chosen_ = midi::DeviceStartUp(
      console_, port_,
      player_.Resident() ? midi::PlayerPresence::Resident : midi::PlayerPresence::Absent,
      options_->FindOption("/I3") != 0 ? midi::MpuProbe::Skip : midi::MpuProbe::Try);
  // Read through this at each call, so the title follows later changes of chosen_ and attached_.
  machine_.SetTitleSource([this] { return WindowTitle(chosen_, attached_); });
  RestartFromDefaults();
  // Comes after the defaults, the configuration and a taken-over song have filled the model, so
  // that the history begins with the finished setup.
  history_.Start();
  CommandLoop();
}

void App::PrintUsageText() {
  std::vector<std::string> lines(21);
  // A negative result means the section could not be read. Should the configuration load after
  // all, the start goes on without the usage text.
  if (configuration_->GetSectionLines("usage", lines) < 0) {
    LoadConfigurationOrEnd();  // reports the missing file
    return;
  }
  for (const std::string& line : lines) {
    // A line opening with "[" is the header of the next section and ends the text. The test for an
    // empty line guards line[0], and empty lines are printed as they are.
    if (!line.empty() && line[0] == '[') break;
    console_.PrintLine(line);
  }
}

// The device models and the host outputs behind them: the command line
// first, then the [host] section of tavlo.ini (taken in before), then the
// defaults.
void App::AttachOutputs() {
  host::ResolveDefaults(outputs_, machine_.Headless() ? host::DefaultOutputs::Absent
                                                      : host::DefaultOutputs::Installed);
  attached_ = host::AttachOutputDevices(machine_, outputs_, std::cerr, moduleAnswers_);
}

// A MIDI keyboard plays the current part as the letter rows do. Its
// messages wait in the input's queue for the next pass of a key wait. The
// module's MIDI OUT brings its answers; when it comes in on the keyboard's
// port, that one input takes both.
void App::OpenMidiInput() {
  // Both choices count as the same port when their texts are equal. The port is then opened once,
  // with both roles, and moduleIn_ stays null.
  const bool shared =
      outputs_.midiIn && outputs_.moduleIn && outputs_.midiIn->Text() == outputs_.moduleIn->Text();
  const auto open = [this](const host::outputs::OutputChoice& choice, host::InputRoles roles,
                           std::string_view what) {
    host::outputs::OutputStatus status = host::outputs::OutputStatus::Ok();
    auto input = host::MidiInput::Open(
        choice, [this] { machine_.Wake(); }, status, std::move(roles));
    // A port that does not open is no reason to stop: the message goes to the error stream, the
    // pointer stays null, and users of midiIn_ test it before reading.
    if (!input)
      std::cerr << "tavlo: " << what << " " << choice.Text() << ": " << status.Message() << "\n";
    else
      machine_.SetLiveInput(true);
    return input;
  };
  if (outputs_.midiIn)
    midiIn_ = open(*outputs_.midiIn, {true, shared ? moduleAnswers_ : nullptr},
                   shared ? "MIDI keyboard and module input" : "MIDI keyboard");
  if (outputs_.moduleIn && !shared)
    moduleIn_ = open(*outputs_.moduleIn, {false, moduleAnswers_}, "module input");
}

// Loads into the model and the members named in the targets, and returns only when that worked.
// Switches from the file are appended to options_, so callers look up options after this call, and
// messages in the file go out through send_ while it is being read.
void App::LoadConfigurationOrEnd() {
  ConfigurationTargets targets{model_.names, model_.largeStep, docDefault_, viewerCommand_};
  targets.appendOptionLine = [this](const std::string& line) { options_->AppendLine(line); };
  targets.sendMessage = [this](const std::string& text) { send_.SendMessageWithId(text); };
  // Taken at the time of the call, so a load before player_.Detect() would not yet know about a
  // player.
  targets.playerResident = player_.Resident();
  const host::FileResult loaded = configuration_->LoadConfiguration(targets);
  if (loaded) return;
  console_.Beep();
  console_.SetColour(console::kWhite);
  console_.ClearScreen();
  console_.PrintLine("Error:[TAVLO.INI] File not found.");
  std::cerr << "Error:[TAVLO.INI] File not found. (" << loaded.message << "; "
            << configuration_->MissingHint() << ")\n";
  // Thrown rather than exiting directly, so that the stack unwinds and destructors such as ~App
  // run.
  throw host::ProgramExit{255};
}

// The order matters: built-in values first, then the configuration over them, then the kit check
// on the result, and last the switches, which the configuration may have added to. Only after that
// is the screen drawn and the reset sent.
void App::RestartFromDefaults() {
  params::InitParameterModel(model_, send_.Templates());
  LoadConfigurationOrEnd();
  params::KitCheck(model_);

  std::optional<std::pair<int, int>> background;
  // Value() is read right after the search that found its switch, before FindOption is called for
  // "/C8".
  if (options_->FindOption("/C:") != 0)
    background =
        std::pair{Options::Number(options_->Value(0)), Options::Number(options_->Value(1))};
  console_.SetUpScreen(options_->FindOption("/C8") != 0, background);
  console_.ClearScreen();

  // Without "/PR:" the limit is 24.
  params::SetPartialReserveLimit(
      model_, options_->FindOption("/PR:") != 0 ? Options::Number(options_->Value(0)) : 24);
  model_.displayPattern.fill(' ');
  model_.systemField = 0;
  model_.systemWorkingValue = 4;

  if (!player_.Resident()) resident_.noPlayerOrPaused = 1;
  console_.IoWait();
  // With a resident player no reset is sent from here, and "/N" suppresses it otherwise.
  if (options_->FindOption("/N") == 0 && !player_.Resident()) send_.SendGsReset();

  console_.ClearScreen();
  DrawMainScreen();
  // Acts as if f.2 had been pressed, which gives the command loop its next screen. The takeover
  // below is handed the same string and may put another key there.
  console_.LastKey() = console::Console::KeyText(Key::F2);
  if (resident_.Resident() && resident_.Above(midi::PlayerVersion::kSongTakeover)) {
    TakeOverSong();
    model_.currentRow = 1;  // the cursor of a start on the player's song
  }
}

void App::TakeOverSong() {
  // The player's start-up gets references to the last key and both paths, and a callback that
  // loads a GSD file into model_ through the send path.
  PlayerStartUp(console_, resident_,
                {console_.LastKey(), songPath_, basePath_, [this](const std::string& name) {
                   files::GsdFiles(console_, model_, send_).LoadGsd(name, true);
                 }});
}

// A new song under the running editor: its title, path, GSD file and colour
// marks as at the start, and Part2 drawn again with the values it loaded.
void App::TakeUpNewSong() {
  if (!resident_.Above(midi::PlayerVersion::kSongTakeover)) return;
  resident_.ShowPlayerLine();
  TakeOverSong();
  // The setup that came with the song becomes the one Compare switches to, so this has to follow
  // the takeover.
  history_.SetReference();
  // Puts the key the takeover left in LastKey back into the input, so that the running screen
  // receives it as if it had been typed.
  console_.UnreadKey(console_.LastKey());
}

// --- main screen -------------------------------------------------------------

void App::DrawMainFrame() {
  const console::ColourRoles& c = console_.Roles();
  console_.ClearScreen();
  // Fills the whole 640 by 400 screen, so it has to come before the panels that are drawn over it.
  if (c.colDim == 0) console_.FilledBox(0, 0, 639, 399, 7);
  console_.FilledBox(0, 0, 638, 15, 7);
  console_.DrawPanel(2, 17, 415, 95, c.colShadow, c.colPanel);
  console_.DrawPanel(2, 96, 637, 384, c.colShadow, c.colPanel);
  // The pattern 0xAAAA has every other bit set, which makes this a dotted line.
  console_.Line(5, 32, 411, 32, c.colLight, 0xAAAA);
  console_.FilledBox(1, 386, 1 + 637, 386 + 12, c.colBar);
  console_.Line(1, 386, 1 + 637, 386, 1);
  console_.FilledBox(308, 386, 308 + 1, 386 + 12, 0);
  // This box lies 2 pixels right of and 3 below the equally large one drawn next. What stays
  // visible of it is a shadow along the right and bottom edges.
  console_.FilledBox(422, 19, 592, 83, 1);
  console_.FilledBox(420, 16, 590, 80, c.colBar);
  console_.ResetTextWindow();
}

void App::DrawMainScreen() {
  DrawMainFrame();
  console_.Locate(101);
  console_.SetColourPair(0, console::kBlue);
  console_.Print(kTitle);
  console_.SetColour(console::kCyan);
  for (int i = 0; i < 5; ++i) {
    console_.LocateRowColumn(2 + i, 1);
    console_.Print(kSystemLabels[i]);
  }
  params::ShowPart1Header(console_, model_);
  PrintMenuLine(console_, CommandMenuLine(false));
  console_.SetColour(console::kWhite);
  params::ShowPart1Values(console_, model_);
  // The frame has just erased any part table, so none counts as shown until a screen draws one.
  tableShown_ = Mode::None;
  // The group buttons were erased with the frame. Clearing the groups keeps the model in step with
  // the screen, which also means that a full redraw drops the user's grouping.
  model_.partGroup.fill(0);
  resident_.ShowPlayerLine();
  ShowCompareMark();
}

files::ExportOptions App::ExportSwitches() {
  files::ExportOptions switches;
  switches.listToNull = options_->FindOption("/DEFD") != 0;
  switches.rawToNull = options_->FindOption("/MEXD") != 0;
  // FindOption gives a position counted from 1, with 0 for not found. In "/N /S:abc" it is 4, and
  // 4 - 1 + 3 = 6 is the index just after "/S:". The selection runs to the end of the option text,
  // so it takes in whatever follows.
  if (const int at = options_->FindOption("/S:"); at != 0)
    switches.selection = options_->OptionString().substr(static_cast<size_t>(at - 1 + 3));
  return switches;
}

uint8_t App::ModuleDeviceId() { return options_->FindOption("/D+") != 0 ? 0x11 : 0x10; }

// --- command loop ------------------------------------------------------------

void App::CommandLoop() {
  const console::ColourRoles& roles = console_.Roles();
  for (;;) {
    // Clears a strip across the lines of all 16 parts in the panel colour. The next box then
    // repaints the line of part 10, which starts at 16 * 10 + 113 = 273, in the rhythm colour, so
    // the two cannot change places.
    console_.FilledBox(248, 130, 248 + 26, 130 + 252, roles.colPanel);
    console_.FilledBox(6, 272, 6 + 592, 272 + 15, roles.colRhythm);
    console_.HideCursor();

    const int code = console::Console::KeyCode(console_.LastKey());
    if (code == Key::Tab) {
      // A key that stands for no mode leaves currentMode_ alone, and the same screen runs again.
      currentMode_ = NextScreenMode(currentMode_);
    } else if (const Mode mode = ModeOfKey(code); mode != Mode::None) {
      // A pop-up chosen from another pop-up (one that ended by a key)
      // returns where the first one would have.
      if (IsPopupMode(mode) && !IsPopupMode(currentMode_)) previousMode_ = currentMode_;
      currentMode_ = mode;
    }
    // The first pass always finds a command key; should none have been
    // chosen, the first main screen runs.
    if (currentMode_ == Mode::None) currentMode_ = Mode::All;

    // Set before the screen runs, because an undo or compare inside it may redraw according to
    // tableShown_.
    if (currentMode_ == Mode::Part1 || currentMode_ == Mode::Part2) tableShown_ = currentMode_;
    params::Screen& screen = *screens_[RowIndex(RowOf(currentMode_))];
    // Taken before the screen runs, as is the write count, so that EndOfCommand can tell whether
    // this command changed the model or wrote a file.
    const uint64_t revision = history_.Revision();
    const auto* file = dynamic_cast<const files::FileCommand*>(&screen);
    const int writes = file != nullptr ? file->Writes() : 0;
    const params::ScreenEnd end = screen.Run();
    EndOfCommand(currentMode_, revision, file != nullptr && file->Writes() != writes);
    switch (end) {
      case params::ScreenEnd::Key:
        break;
      case params::ScreenEnd::Done:
        // Leaves the previous screen's key in LastKey, and the next pass of the loop goes there.
        ReturnToPreviousScreen();
        break;
      case params::ScreenEnd::Restarted:
        continue;  // no beep after a reset
    }
    console_.Beep();
  }
}

int App::GetSectionLines(std::string_view name, std::vector<std::string>& lines) {
  return configuration_->GetSectionLines(name, lines);
}

void App::ReturnToPreviousScreen() {
  // Display keeps the part table of the screen before it, so the table a pop-up covered has to be
  // put back here.
  if (previousMode_ == Mode::Display) {
    params::ShowPart2Header(console_, model_, *this);
    tableShown_ = Mode::Part2;
  }
  console_.LastKey() = console::Console::KeyText(ReturnKeyCode(previousMode_));
}

void App::End() {
  if (!player_.Resident()) send_.SendAllNotesOffAllChannels();
  ConfirmExit(console_, *exitSave_).Run();
}

void App::EndProgram(int status) {
  if (!player_.Resident()) send_.SendAllNotesOffAllChannels();
  console_.SetColour(console::kWhite);
  throw host::ProgramExit{status};
}

// Closing the window is End: nothing is lost by it.
void App::CloseRequested() {
  // A termination signal ends the program as End does, without asking, with
  // the status a shell expects of a killed program (143, 129).
  if (const int signal = machine_.TerminationSignal(); signal != 0) EndProgram(128 + signal);
  // Cleared before the question is asked. If the user stays, the old request would otherwise still
  // be pending at the next key wait.
  machine_.ClearCloseRequest();
  End();
}

// --- undo and compare ----------------------------------------------------------

void App::EndOfCommand(Mode mode, uint64_t revision, bool written) {
  const CommandRow& row = RowOf(mode);
  if (row.kind == CommandKind::MainScreen) {
    history_.Commit({});
    return;
  }
  std::string name(row.label);
  const bool load = mode == Mode::Load || mode == Mode::GsdLoad;
  // Appends the last part of the path: "/home/SONG" adds " SONG". Without a slash rfind gives
  // npos, and npos + 1 wraps to 0, so the whole path is taken.
  if (load) name += " " + basePath_.substr(basePath_.rfind('/') + 1);
  const bool changed = history_.Commit(name);
  // The setup the compare goes back to: what a Load took, what a Save wrote.
  if ((load && changed) || written) history_.SetReference();
  // The system fields a pop-up covered show the values it changed.
  if (history_.Revision() != revision) params::ShowSystemFields(console_, model_);
  ShowCompareMark();
}

void App::Undo() { ShowRestored(history_.Undo(), true); }

void App::Redo() { ShowRestored(history_.Redo(), false); }

void App::Compare() {
  const params::Restored restored = history_.Compare();
  // Set before ShowCompareMark, which draws nothing until the compare has been used.
  compareUsed_ = true;
  params::SendSetupValues(send_, *this, model_, restored.cells);
  ShowChangedValues();
  ShowCompareMark();
  // The kit marker, last if there, is no value of the setup.
  size_t differ = restored.cells.size();
  // The marker travels with the cells so that it is sent, but is left out of the count: three
  // cells ending in the marker are reported as 2 values. The size test comes first because back()
  // needs a cell.
  if (differ > 0 && restored.cells.back() == params::DrumKitMarkerPlace()) --differ;
  const std::string count =
      " (" + std::to_string(differ) + (differ == 1 ? " value differs)" : " values differ)");
  // Asked after Compare() has switched, so the text names the setup that is now in force.
  PrintRowMessage(console_, history_.ShowingLoadedSetup()
                                ? "B: the setup as loaded or saved" + count
                                : "A: the setup as edited" + count);
}

// Shared end of undo and redo. The module gets the values first, then the screen, and the message
// comes last so that the redrawing does not disturb it. A null step means there was nothing to go
// back or forward to.
void App::ShowRestored(const params::Restored& restored, bool undone) {
  params::SendSetupValues(send_, *this, model_, restored.cells);
  if (!restored.cells.empty()) ShowChangedValues();
  ShowCompareMark();
  if (restored.step == nullptr) {
    console_.Beep();
    PrintRowMessage(console_, undone ? "Nothing to undo." : "Nothing to redo.");
    return;
  }
  PrintRowMessage(console_, params::StepText(*restored.step, undone, model_.currentPart));
}

void App::ShowChangedValues() {
  const CommandRow& row = RowOf(currentMode_);
  params::Screen& screen = *screens_[RowIndex(row)];
  if (row.kind != CommandKind::MainScreen) {
    // The pop-up covers the main screen, which shows the values when it is back.
    screen.ShowModel();
    return;
  }
  // The system fields belong to the frame, not to the running screen. All and Display also leave
  // the part table to others, so the one last drawn is refreshed here before the screen shows its
  // own values.
  params::ShowSystemFields(console_, model_);
  if (currentMode_ == Mode::All || currentMode_ == Mode::Display) {
    if (tableShown_ == Mode::Part2)
      params::ShowPart2Header(console_, model_, *this);
    else
      params::ShowPart1Values(console_, model_, tableShown_ == Mode::Part1);
  }
  screen.ShowModel();
}

void App::ShowCompareMark() {
  if (!compareUsed_) return;
  console_.LocateRowColumn(1, 77);
  console_.SetColourPair(0, history_.ShowingLoadedSetup() ? console::kMagenta : console::kBlue);
  console_.Print(history_.ShowingLoadedSetup() ? " B " : " A ");
  console_.SetColour(console::kWhite);
}

// --- common keys -------------------------------------------------------------

// XFER+f.1: the highlighted value of All, Part1 or Part2 held against the
// song, or freed; row 25 says which (until XFER is let go).
void App::ToggleLock() {
  // The cell is what the cursor stands on: a system field in All, a row of the current part in
  // Part1 and Part2. Other modes have no such value and only beep.
  params::ModelCell cell;
  if (currentMode_ == Mode::All)
    cell = {params::ModelCell::Table::SystemValue, model_.systemField};
  else if (currentMode_ == Mode::Part1 || currentMode_ == Mode::Part2)
    cell = {params::ModelCell::Table::PartValue, model_.currentRow, model_.currentPart};
  else
    return console_.Beep();
  const host::PlayerSegment* segment = player_.Segment();
  const auto outcome =
      segment == nullptr
          ? params::ValueLocks::Outcome::NoPlayer
          : params::ValueLocks::Toggle(host::PlayerLocks(*segment), model_, cell, monitor_.Port());
  using Outcome = params::ValueLocks::Outcome;
  // The mark is redrawn only when the lock really changed. The message below is shown for a
  // refusal too.
  if (outcome == Outcome::Locked || outcome == Outcome::Unlocked)
    params::ValueLocks::ShowMark(console_, model_, CurrentMode(), cell, outcome == Outcome::Locked);
  else
    console_.Beep();
  console_.LocateRowColumn(25, 1);
  console_.SetColour(console::kMagenta);
  std::string text = params::ValueLocks::Message(outcome, cell, params::ValueOf(model_, cell));
  // Padded or cut to 79 columns, so that nothing of a longer earlier text remains on the row.
  text.resize(79, ' ');
  console_.Print(text);
  console_.SetColour(console::kWhite);
}

// Handles the keys that work alike on the main screens. Setting flag to -1 tells the calling
// screen to end; the key stays in LastKey, where CommandLoop finds it.
void App::CommonKeys(int& flag) {
  std::string& lastKey = console_.LastKey();
  // Changes the console's own string, so the calling screen sees the capital letter as well.
  if (lastKey.size() == 1 && lastKey[0] >= 'a' && lastKey[0] <= 'z')
    lastKey[0] = static_cast<char>(lastKey[0] - 'a' + 'A');
  console_.ResetViewport();
  const int code = console::Console::KeyCode(lastKey);
  const int part = model_.currentPart;
  const bool channelOn = model_.Channel(part) < params::Row::ChannelOff;

  // With XFER held, f.1 to f.10 are used up here and never reach the command keys below. f.1
  // toggles a lock, f.6 to f.9 choose pedal 0 to 3, and the rest do nothing.
  if (code >= Key::F1 && code <= Key::F10 && console_.Held(Pc98Key::Xfer)) {
    if (code == Key::F1) ToggleLock();
    if (code >= Key::F6 && code <= Key::F9) {
      model_.pedalSelect = code - Key::F6;
      console_.SetColour(console::kMagenta);
      console_.Locate(2527);
      console_.Print(kPedalNames[model_.pedalSelect]);
    }
    return;
  }
  if (const CommandRow* row = InScreenRow(code)) {
    // The result is ignored and flag is left alone, so the screen simply goes on.
    screens_[RowIndex(*row)]->Run();
    return;
  }
  if (EndsScreen(code)) {
    flag = -1;
    return;
  }
  switch (code) {
    case Key::Esc:
      resident_.TogglePause();
      return;
    case Key::Help:
      // The screen goes on under a pop-up that put back what it covered.
      if (commandPopup_->Run(songPath_, CurrentMode(),
                             screens_[RowIndex(RowOf(currentMode_))].get()) ==
          CommandPopup::End::Redrawn)
        flag = -1;
      return;
    case Key::Space:
      if (channelOn) send_.SendAllNotesOff(part);
      PrintChannel(console_, model_, part, console::kCyan);
      PrintMenuLine(console_, CommandMenuLine(false));
      return;
    case Key::Return:
      // Steps through no group, the first and the second: 0, 1, 2 and back to 0.
      model_.partGroup[part] = (model_.partGroup[part] + 1) % 3;
      SetPartButton(part);
      return;
    case Key::Ins:
    case Key::Del: {
      const bool on = code == Key::Ins;
      send_.SendNoteReceiveSwitch(part, on);
      // Group 0 means ungrouped, so only the part itself is marked then. In group 1 or 2 all parts
      // of that group change their mark together.
      const int group = model_.partGroup[part];
      for (int p = 1; p <= params::kParts; ++p)
        if (p == part || (group != 0 && model_.partGroup[p] == group)) MarkNoteReceive(p, on);
      return;
    }
    case '{':
    case '}': {
      // "{" goes up and "}" goes down. ChannelOff is the highest value allowed, one step above the
      // last real channel, so the part can be switched off this way; a step beyond either end only
      // beeps.
      const int channel = model_.Channel(part) + (code == '{' ? 1 : -1);
      if (channel < 0 || channel > params::Row::ChannelOff) {
        console_.Beep();
        return;
      }
      // Stored before PrintChannel, which is given the model and not the new number.
      model_.Value(params::Row::Channel, part) = static_cast<int16_t>(channel);
      PrintChannel(console_, model_, part, console::kCyan);
      send_.SendParameter(params::Row::Channel, part, channel);
      return;
    }
    case Key::ShiftHomeClr:
      // Ends at once with status 2, without the question End asks, but only while no player is
      // running a song.
      if (resident_.noPlayerOrPaused == 1) {
        console_.SetColour(console::kWhite);
        console_.ClearScreen();
        throw host::ProgramExit{2};
      }
      return;
    default:
      break;
  }
  if (code >= '1' && code <= '9') {
    const int digit = code - '0';
    if (flag != 0) {
      console_.SetColour(console::kBlue);
      console_.LocateRowColumn(8 + part, 78);
      console_.Print(std::string(1, static_cast<char>(code)));
      PrintChannel(console_, model_, part, 0, console::kCyan);
    }
    // The digit picks an octave of 12 notes: "5" gives 60. It is stored even when the part's
    // channel is off; only the test note needs a channel.
    model_.SetSampleBase(part, digit * 12);
    if (channelOn) send_.SendTestNote(part, digit);
  }
}

void App::SetPartButton(int part) {
  const console::ColourRoles& roles = console_.Roles();
  const int y = 16 * part + 113;
  switch (model_.partGroup[part]) {
    case 0:
      console_.FilledBox(603, y, 603 + 31, y + 13, roles.colPanel);
      break;
    case 1:
      console_.DrawPanel(603, y, 634, 16 * part + 126, roles.colShadow, roles.colGroupA);
      break;
    default:
      console_.DrawPanel(603, y, 634, 16 * part + 126, roles.colShadow, roles.colGroupB);
      break;
  }
}

void App::MarkNoteReceive(int part, bool on) {
  const console::ColourRoles& roles = console_.Roles();
  const int y = 16 * part + 113;
  // Switching on restores the background of the line, which for part 10 is the rhythm colour, so
  // the mark disappears.
  const int colour = on ? (part == 10 ? roles.colRhythm : roles.colPanel) : roles.colMark;
  console_.FilledBox(7, y, 7 + 15, y + 13, colour);
}

// --- player monitor ----------------------------------------------------------

// Read again only when the switch text has changed, not on every pass.
params::MonitorSwitches App::MonitorSwitches() {
  // switchesRead_ is empty until the first reading, so the first call always reads the options.
  if (switchesRead_ && *switchesRead_ == options_->Version()) return switches_;
  params::MonitorSwitches switches;
  if (options_->FindOption("/W:") != 0) switches.decayStep = Options::Number(options_->Value(0));
  switches.endAtSongEnd = options_->FindOption("/E") != 0;
  switches_ = switches;
  switchesRead_ = options_->Version();
  return switches;
}

void App::MarkFollowCacheUnseen(int first, int last) {
  monitor_.MarkFollowCacheUnseen(first, last);
}

void App::WritePlayerController(int offset, uint8_t value) {
  // The player is asked for the address of its tables at each write, and when the call yields none
  // nothing is written. The offset counts from there and must not be negative, as the cast would
  // make it huge.
  if (const auto tables = resident_.Call(0x0600, 0x0600))
    player_.WriteByte(*tables, static_cast<size_t>(offset), value);
}

// --- keyboard instrument -------------------------------------------------------

void App::SendSetupToNewReader() {
  using midi::StartUpOutput;
  const std::shared_ptr<host::outputs::OutputState>& state =
      chosen_ == StartUpOutput::MpuBoard       ? attached_.mpu
      : chosen_ == StartUpOutput::Serial       ? attached_.serial
      : chosen_ == StartUpOutput::SoundBlaster ? attached_.soundBlaster
                                               : nullptr;
  // Goes on only when the chosen output reports a first reader, so the many passes of a key wait
  // do not repeat the setup.
  if (!state || !state->TakeFirstReader()) return;
  send_.SendGsReset();
  // What a Load sends after the reset: the system values, each part value
  // away from its default, every part's receive channel.
  for (int k = 0; k <= midi::kLastSentSystemValue; ++k)
    send_.SendSystemValue(k, model_.SystemValues[k]);
  // The reset has just put the defaults in place, so values equal to the default column need no
  // message.
  for (int row = params::Row::VibratoRate; row <= params::Row::BendRange; ++row)
    for (int part = 1; part <= params::kParts; ++part)
      if (model_.PartValueTable[row][part] != model_.PartValueTable[row][params::kDefaultColumn])
        files::SendLoadedPartValue(model_, send_, part, row);
  for (int part = 1; part <= params::kParts; ++part)
    send_.SendParameter(params::Row::Channel, part, model_.Channel(part));
}

void App::PlayKeyboard(std::string& lastKey) {
  // Comes before the notes of this pass, so that a new reader has the setup when they arrive.
  SendSetupToNewReader();
  instrument_.Play(lastKey, CurrentMode());
  host::MidiInputMessage message;
  // Empties the queue in one pass, so messages do not pile up between waits; without an open input
  // the loop ends at once.
  while (midiIn_ && midiIn_->Pop(message))
    instrument_.Forward(std::span(message.bytes.data(), message.size), CurrentMode());
}

}  // namespace tavlo::app
