/*
 * Keeps one constant table that ties keys and modes to menu labels, command kinds and screen
 * factories, and answers lookups on it. The templates at the top turn each screen's constructor
 * into a plain function taking the App, which the rows store. Compile-time checks then hold the
 * table to its rules, and both menu lines are built from the same rows, so a command is added or
 * moved by editing its row. At run time a key code leads to a row, and the row gives the mode, the
 * key to return with and whether the running screen must end. Nothing here changes after
 * compilation.
 */
#include "app/CommandTable.h"

#include <array>

#include "app/App.h"
#include "app/AppCommands.h"
#include "app/CommandShell.h"
#include "console/Console.h"
#include "files/FileCommand.h"
#include "params/ControllerScreen.h"
#include "params/ExclusiveScreen.h"
#include "params/PatchScreen.h"
#include "params/SystemScreen.h"
#include "tools/DisplayScreen.h"
#include "tools/DrumWindow.h"
#include "tools/ReadCommands.h"
#include "tools/StudyMode.h"
#include "tools/UserScreen.h"

namespace tavlo::app {

namespace {

namespace Key = console::Key;
using enum CommandKind;

template <typename T>
std::unique_ptr<params::Screen> EditingScreen(App& app) {
  return std::make_unique<T>(app.GetConsole(), app.Model(), app.Send(), app);
}

template <typename T>
std::unique_ptr<params::Screen> AppCommand(App& app) {
  return std::make_unique<T>(app);
}

// The kind is a template argument because a ScreenFactory is a bare function pointer and can't
// carry a captured value.
template <files::FileCommandKind kind>
std::unique_ptr<params::Screen> FileCommandOf(App& app) {
  // The switches go in as a callback, so they are fetched when it is called, not when the factory
  // runs at start-up. It captures app by reference, so the App must outlive the screen.
  return std::make_unique<files::FileCommand>(kind, app.GetConsole(), app.Model(), app.Send(),
                                              app.BasePath(),
                                              [&app] { return app.ExportSwitches(); });
}

template <typename T>
std::unique_ptr<params::Screen> ModuleCommand(App& app) {
  // The device id is a callback for the same reason as the export switches: each call asks the App
  // again.
  return std::make_unique<T>(tools::ReadContext{app.GetConsole(), app.Model(), app.Send(),
                                                app.ModuleAnswers(),
                                                [&app] { return app.ModuleDeviceId(); }});
}

constexpr ScreenFactory SaveCommand = FileCommandOf<files::FileCommandKind::SaveSettings>;
constexpr ScreenFactory LoadCommand = FileCommandOf<files::FileCommandKind::LoadSettings>;
constexpr ScreenFactory GsdSaveCommand = FileCommandOf<files::FileCommandKind::SaveGsd>;
constexpr ScreenFactory GsdLoadCommand = FileCommandOf<files::FileCommandKind::LoadGsd>;
// The App method is part of the type, so one template serves undo, redo and compare without a
// class for each.
constexpr ScreenFactory UndoCommand = AppCommand<InScreenAction<&App::Undo>>;
constexpr ScreenFactory RedoCommand = AppCommand<InScreenAction<&App::Redo>>;
constexpr ScreenFactory CompareCommand = AppCommand<InScreenAction<&App::Compare>>;

// The setup as a Standard MIDI File, put into the song the player plays when
// there is one.
std::unique_ptr<params::Screen> SmfCommand(App& app) {
  // Built apart from FileCommandOf because its arguments differ: no switches callback, and the
  // address of the song path instead of a copy of its text.
  return std::make_unique<files::FileCommand>(files::FileCommandKind::ExportSmf, app.GetConsole(),
                                              app.Model(), app.Send(), app.BasePath(), nullptr,
                                              &app.SongPath());
}

// clang-format off
constexpr CommandRow kRows[] = {
  // mode           key            label      column  kind            returns   runs
  {Mode::All,       Key::F2,       "All",      6,     MainScreen,     Key::F3,  EditingScreen<params::SystemScreen>},
  {Mode::Part1,     Key::F3,       "Part1",   12,     MainScreen,     Key::F3,  EditingScreen<params::Part1Screen>},
  {Mode::Part2,     Key::F4,       "Part2",   20,     MainScreen,     Key::F4,  EditingScreen<params::Part2Screen>},
  {Mode::Display,   Key::F5,       "Display", 28,     MainScreen,     Key::F5,  EditingScreen<tools::DisplayScreen>},
  {Mode::Credits,   Key::F1,       "(c)",      0,     Popup,          Key::F3,  AppCommand<CreditsPopup>},
  {Mode::Save,      Key::F6,       "Save",    40,     Popup,          Key::F3,  SaveCommand},
  {Mode::Load,      Key::F7,       "Load",    48,     Popup,          Key::F3,  LoadCommand},
  {Mode::Study,     Key::F8,       "Study",   56,     Popup,          Key::F3,  EditingScreen<tools::StudyMode>},
  {Mode::Reset,     Key::F9,       "Reset",   65,     Command,        Key::F3,  AppCommand<ResetCommand>},
  {Mode::End,       Key::F10,      "End",     73,     Popup,          Key::F3,  AppCommand<EndCommand>},
  {Mode::Map1,      Key::ShiftF1,  "Map1",     1,     Popup,          Key::F3,  EditingScreen<tools::DrumWindow>},
  {Mode::Read,      Key::ShiftF2,  "Read",     6,     Popup,          Key::F3,  ModuleCommand<tools::ReadCommand>},
  {Mode::Patch,     Key::ShiftF3,  "Patch",   16,     Popup,          Key::F3,  EditingScreen<params::PatchScreen>},
  {Mode::User,      Key::ShiftF4,  "User",    24,     Popup,          Key::F3,  EditingScreen<tools::UserScreen>},
  {Mode::Verify,    Key::ShiftF5,  "Verify",  30,     Popup,          Key::F3,  ModuleCommand<tools::VerifyCommand>},
  {Mode::GsdSave,   Key::ShiftF6,  "GSD_S",   40,     Popup,          Key::F3,  GsdSaveCommand},
  {Mode::GsdLoad,   Key::ShiftF7,  "GSD_L",   48,     Popup,          Key::F3,  GsdLoadCommand},
  {Mode::Smf,       Key::ShiftF8,  "SMF",     56,     Popup,          Key::F3,  SmfCommand},
  {Mode::Dos,       Key::ShiftF10, "DOS",     73,     Command,        Key::F3,  AppCommand<CommandShell>},
  // Undo, redo and the compare with the loaded setup work on every screen.
  {Mode::None,      Key::ShiftF9,  "A/B",     65,     InScreen,       Key::F3,  CompareCommand},
  {Mode::None,      Key::Vf1,      "",         0,     InScreen,       Key::F3,  UndoCommand},
  {Mode::None,      Key::Vf2,      "",         0,     InScreen,       Key::F3,  RedoCommand},
};
// clang-format on

constexpr size_t kMenuWidth = 79;

// Every mode of the enum. The switch has no default: a mode added to the
// enum without a case here does not compile, and with its case the check
// below wants its row.
constexpr bool IsMode(Mode mode) {
  switch (mode) {
    case Mode::End:
    case Mode::Credits:
    case Mode::All:
    case Mode::Part1:
    case Mode::Part2:
    case Mode::Display:
    case Mode::Save:
    case Mode::Load:
    case Mode::Study:
    case Mode::Reset:
    case Mode::Map1:
    case Mode::Read:
    case Mode::Patch:
    case Mode::User:
    case Mode::Verify:
    case Mode::GsdSave:
    case Mode::GsdLoad:
    case Mode::Smf:
    case Mode::Dos:
      return true;
    case Mode::None:
      break;
  }
  // Reached for None and for numbers without an enumerator, such as 10 and 19, which
  // TableIsComplete casts to Mode while it scans the range.
  return false;
}

// Relies on the codes from ShiftF1 to ShiftF10 forming one ascending run with no other key's code
// inside it.
constexpr bool IsShiftedKey(int key) { return key >= Key::ShiftF1 && key <= Key::ShiftF10; }

constexpr bool TableIsComplete() {
  // The bounds are the enum's extremes, End (-1) and Dos (20). A mode added outside them must
  // widen the range, or the loop will not look for its row.
  constexpr int kLowestMode = -1, kHighestMode = 20;
  for (int value = kLowestMode; value <= kHighestMode; ++value) {
    int rows = 0;
    for (const CommandRow& row : kRows)
      if (row.mode == static_cast<Mode>(value) && row.mode != Mode::None) ++rows;
    // Works in both directions: 6 (Save) needs exactly one row, while the gap at 10 must not have
    // one.
    if (IsMode(static_cast<Mode>(value)) != (rows == 1)) return false;
  }
  for (const CommandRow& row : kRows) {
    // Only kinds that choose no mode may carry None, and they must. This lets ModeOfKey return a
    // row's mode without looking at its kind.
    if ((row.mode == Mode::None) != (row.kind == EndsScreenOnly || row.kind == InScreen))
      return false;
    // Keeps BuildMenuLine inside its array: "DOS" at column 73 ends at 76, within the 79 columns.
    if (row.menuColumn + row.label.size() > kMenuWidth) return false;
    int sameKey = 0;
    for (const CommandRow& other : kRows)
      if (other.key == row.key) ++sameKey;
    // The row also counts itself, so 1 means that no other row shares its key.
    if (sameKey != 1) return false;
  }
  return true;
}
static_assert(TableIsComplete(), "every mode needs exactly one row, every key one command");

constexpr std::array<char, kMenuWidth> BuildMenuLine(bool shifted) {
  std::array<char, kMenuWidth> line{};
  line.fill(' ');
  // Undo and redo have empty labels, so their column 0 writes nothing over "(c)" or the blanks.
  for (const CommandRow& row : kRows)
    if (IsShiftedKey(row.key) == shifted)
      for (size_t i = 0; i < row.label.size(); ++i) line[row.menuColumn + i] = row.label[i];
  return line;
}
constexpr std::array<char, kMenuWidth> kMenuLine1 = BuildMenuLine(false);
constexpr std::array<char, kMenuWidth> kMenuLine2 = BuildMenuLine(true);

// Keys are unique in the table, so the first match is the only one.
const CommandRow* RowOfKey(int keyCode) {
  for (const CommandRow& row : kRows)
    if (row.key == keyCode) return &row;
  return nullptr;
}

}  // namespace

std::span<const CommandRow> CommandTable() { return kRows; }

const CommandRow& RowOf(Mode mode) {
  for (const CommandRow& row : kRows)
    if (row.mode == mode && row.mode != Mode::None) return row;
  return kRows[0];  // None: the first main screen
}

// Pointer subtraction, so the row must be a reference into the table, as RowOf returns; a copied
// CommandRow has no valid index.
size_t RowIndex(const CommandRow& row) { return static_cast<size_t>(&row - kRows); }

Mode ModeOfKey(int keyCode) {
  const CommandRow* row = RowOfKey(keyCode);
  // None also comes back for the undo, redo and compare keys, which do have rows; InScreenRow
  // tells them from unknown keys.
  return row != nullptr ? row->mode : Mode::None;
}

bool IsPopupMode(Mode mode) { return mode != Mode::None && RowOf(mode).kind == Popup; }

int ReturnKeyCode(Mode previousMode) {
  // All returns with F3, which is Part1's key, so a pop-up opened from All comes back to Part1.
  // Part2 and Display return with their own keys.
  return previousMode != Mode::None ? RowOf(previousMode).returnKey : Key::F3;
}

Mode NextScreenMode(Mode mode) {
  const CommandRow& current = RowOf(mode);
  // RowOf(None) yields the row of All, so without the None test the first TAB would give Part1
  // instead of All. From Part1 the scan finds Part2; from Display it finds nothing and drops to
  // the wrap below.
  if (mode != Mode::None && current.kind == MainScreen)
    for (size_t i = RowIndex(current) + 1; i < std::size(kRows); ++i)
      if (kRows[i].kind == MainScreen) return kRows[i].mode;
  for (const CommandRow& row : kRows)
    if (row.kind == MainScreen) return row.mode;
  return Mode::All;
}

bool EndsScreen(int keyCode) {
  // TAB has no row of its own, so it is tested before the lookup.
  if (keyCode == Key::Tab) return true;
  const CommandRow* row = RowOfKey(keyCode);
  return row != nullptr && row->kind != InScreen;
}

const CommandRow* InScreenRow(int keyCode) {
  const CommandRow* row = RowOfKey(keyCode);
  return row != nullptr && row->kind == InScreen ? row : nullptr;
}

std::string_view CommandMenuLine(bool shifted) {
  const auto& line = shifted ? kMenuLine2 : kMenuLine1;
  // The view points into a constant array with static lifetime, so it stays valid, but no
  // terminating zero follows the 79 characters.
  return {line.data(), line.size()};
}

}  // namespace tavlo::app
