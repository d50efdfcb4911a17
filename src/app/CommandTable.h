#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "params/Screen.h"

namespace tavlo::app {

class App;

// The commands and screens of the command loop, by the mode number the loop
// keeps in currentMode (0: none chosen yet).
enum class Mode : int {
  None = 0,
  End = -1,
  Credits = 1,
  All = 2,
  Part1 = 3,
  Part2 = 4,
  Display = 5,
  Save = 6,
  Load = 7,
  Study = 8,
  Reset = 9,
  Map1 = 11,
  Read = 12,
  Patch = 13,
  User = 14,
  Verify = 15,
  GsdSave = 16,
  GsdLoad = 17,
  Smf = 18,
  Dos = 20,
};

enum class CommandKind {
  MainScreen,      // one of the screens TAB cycles through
  Popup,           // remembers the screen it was chosen from and returns there
  Command,         // runs from any screen and remembers nothing
  EndsScreenOnly,  // a key that ends a screen and chooses no command
  InScreen         // runs inside the screen it is pressed on, which goes on
};

// Makes what the command loop runs for a row, once, when the program starts.
using ScreenFactory = std::unique_ptr<params::Screen> (*)(App& app);

// One row of the command table: everything the command loop, the menu line
// and the common keys know about a command.
struct CommandRow {
  Mode mode;
  int key;                 // the key code that chooses it
  std::string_view label;  // its text in the menu line of its key (SHIFT: line 2)
  int menuColumn;          // where the label starts in that line, 0-based
  CommandKind kind;
  int returnKey;  // after a pop-up chosen here, the key that comes back
  ScreenFactory make;
};

// Every row, in the order of the TAB cycle for the main screens.
std::span<const CommandRow> CommandTable();
// The row of a mode other than None.
const CommandRow& RowOf(Mode mode);
// The row's place in CommandTable().
size_t RowIndex(const CommandRow& row);

// The mode a key chooses, or None when it chooses none (TAB is handled apart).
Mode ModeOfKey(int keyCode);
// Pop-up commands remember the mode they were chosen from.
bool IsPopupMode(Mode mode);
// The key that returns to the screen a pop-up was chosen from.
int ReturnKeyCode(Mode previousMode);
// TAB: the main screen after the current one, wrapping; from any other mode
// the first main screen.
Mode NextScreenMode(Mode mode);
// A key of the table or TAB: the common keys end the screen with it.
bool EndsScreen(int keyCode);
// The row of a key that runs inside the screen, or nullptr.
const CommandRow* InScreenRow(int keyCode);
// Menu line 1 (unshifted keys) or 2 (shifted keys), 79 characters.
std::string_view CommandMenuLine(bool shifted);

}  // namespace tavlo::app
