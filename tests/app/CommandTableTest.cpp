/*
 * Checks the lookups between keys and modes by calling them directly, without running the program.
 * Together they cover a round trip: a key picks the next mode and may end the current screen, and
 * a pop-up later goes back by the key code of the screen it came from.
 */
#include <gtest/gtest.h>

#include "app/CommandTable.h"
#include "console/Console.h"

namespace tavlo::app {
namespace {

namespace Key = console::Key;

TEST(CommandTable, TabCyclesTheMainScreensAndComesBackToAllFromAnythingElse) {
  const std::pair<Mode, Mode> cases[] = {
      {Mode::None, Mode::All},      {Mode::All, Mode::Part1},   {Mode::Part1, Mode::Part2},
      {Mode::Part2, Mode::Display}, {Mode::Display, Mode::All}, {Mode::Save, Mode::All},
      {Mode::Credits, Mode::All},   {Mode::Dos, Mode::All},
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(NextScreenMode(from), to) << int(from);
}

TEST(CommandTable, KeysChooseModesAndEndScreens) {
  struct Case {
    int key;
    Mode mode;
    bool endsScreen;
  };
  // Mode and ending are separate answers: Tab names no mode yet ends the screen, because its
  // target depends on the current mode and comes from NextScreenMode. Shift+F9 and ROLL UP name
  // none either, but the screen goes on.
  const Case cases[] = {
      {Key::F1, Mode::Credits, true},     {Key::F5, Mode::Display, true},
      {Key::F10, Mode::End, true},        {Key::ShiftF1, Mode::Map1, true},
      {Key::ShiftF10, Mode::Dos, true},   {Key::ShiftF8, Mode::Smf, true},
      {Key::Tab, Mode::None, true},       {Key::ShiftF2, Mode::Read, true},
      {Key::ShiftF5, Mode::Verify, true}, {Key::ShiftF9, Mode::None, false},
      {Key::RollUp, Mode::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ModeOfKey(c.key), c.mode);
    EXPECT_EQ(EndsScreen(c.key), c.endsScreen);
  }
}

TEST(CommandTable, PopUpsRememberTheirScreenAndReturnByItsKey) {
  for (const Mode mode : {Mode::Credits, Mode::Save, Mode::End, Mode::GsdLoad, Mode::Smf,
                          Mode::Map1, Mode::Read, Mode::Verify})
    EXPECT_TRUE(IsPopupMode(mode)) << int(mode);
  for (const Mode mode :
       {Mode::None, Mode::All, Mode::Part2, Mode::Display, Mode::Reset, Mode::Dos})
    EXPECT_FALSE(IsPopupMode(mode)) << int(mode);
  // A pop-up chosen from All comes back to Part1.
  EXPECT_EQ(ReturnKeyCode(Mode::All), Key::F3);
  EXPECT_EQ(ReturnKeyCode(Mode::Part2), Key::F4);
  EXPECT_EQ(ReturnKeyCode(Mode::Display), Key::F5);
  // Modes without a return key of their own fall back to F3.
  EXPECT_EQ(ReturnKeyCode(Mode::Dos), Key::F3);
  EXPECT_EQ(ReturnKeyCode(Mode::None), Key::F3);
}

}  // namespace
}  // namespace tavlo::app
