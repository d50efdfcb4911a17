#pragma once

namespace tavlo::app {

// The commands and screens of the command loop.
namespace Mode {
inline constexpr int Credits = 1, All = 2, Part1 = 3, Part2 = 4, Display = 5, Save = 6, Load = 7,
                     Study = 8, Reset = 9, End = -1, Map1 = 11, Patch = 13, User = 14, GsdSave = 16,
                     GsdLoad = 17, Dos = 20;
}  // namespace Mode

// The mode a key chooses, or 0 when it chooses none (TAB is handled apart).
int ModeOfKey(int keyCode);
// Pop-up commands remember the mode they were chosen from.
bool IsPopupMode(int mode);
// The key text that returns to the screen a pop-up was chosen from.
int ReturnKeyCode(int previousMode);
// TAB: the next main screen that exists (All, Part1, Part2, and Display once
// it is built).
int NextScreenMode(int mode, bool displayExists);

}  // namespace tavlo::app
