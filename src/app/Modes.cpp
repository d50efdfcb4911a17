/*
 * Maps key codes to modes and back as pure functions without state: the code ReturnKeyCode gives
 * is one that ModeOfKey turns into a main screen again.
 */
#include "app/Modes.h"

#include "console/Console.h"

namespace tavlo::app {

int ModeOfKey(int keyCode) {
  using namespace console;
  switch (keyCode) {
    case Key::F1:
      return Mode::Credits;
    case Key::F2:
      return Mode::All;
    case Key::F3:
      return Mode::Part1;
    case Key::F4:
      return Mode::Part2;
    case Key::F5:
      return Mode::Display;
    case Key::F6:
      return Mode::Save;
    case Key::F7:
      return Mode::Load;
    case Key::F8:
      return Mode::Study;
    case Key::F9:
      return Mode::Reset;
    case Key::F10:
      return Mode::End;
    case Key::ShiftF1:
      return Mode::Map1;
    // The offsets run parallel to the mode numbers: Map1 is 11, so + 2 goes with Patch, 13.
    case Key::ShiftF1 + 2:
      return Mode::Patch;
    case Key::ShiftF1 + 3:
      return Mode::User;
    case Key::ShiftF1 + 5:
      return Mode::GsdSave;
    case Key::ShiftF1 + 6:
      return Mode::GsdLoad;
    case Key::ShiftF10:
      return Mode::Dos;
    default:
      return 0;
  }
}

bool IsPopupMode(int mode) {
  switch (mode) {
    case Mode::Credits:
    case Mode::Save:
    case Mode::Load:
    case Mode::Study:
    case Mode::End:
    case Mode::Map1:
    case Mode::Patch:
    case Mode::User:
    case Mode::GsdSave:
    case Mode::GsdLoad:
      return true;
    default:
      return false;
  }
}

int ReturnKeyCode(int previousMode) {
  if (previousMode == Mode::Part2) return console::Key::F4;
  if (previousMode == Mode::Display) return console::Key::F5;
  return console::Key::F3;
}

int NextScreenMode(int mode, bool displayExists) {
  const int last = displayExists ? Mode::Display : Mode::Part2;
  // Relies on All to Display being numbered 2 to 5 without gaps. From Part2 with no display, 5 is
  // past last, 4, and wraps to All; End, -1, gives 0 and lands there too.
  const int next = mode + 1;
  return (next > last || next < Mode::All) ? Mode::All : next;
}

}  // namespace tavlo::app
