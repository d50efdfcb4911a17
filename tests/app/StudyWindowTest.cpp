#include <gtest/gtest.h>

#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

const std::string kReset = "F0 41 10 42 12 40 00 7F 00 41 F7";

TEST(StudyWindow, TemplateAndMarkedRangeSendTheGsResetWithItsChecksum) {
  const ScriptRun r = RunKeys(R"(F8 RIGHT "40 00 7F 00)00 F7" RET)");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.sent, std::vector<std::string>{kReset});
  EXPECT_EQ(r.Screen().Text(19).substr(12, 36), " 8|F0 41 10 42 12(40 00 7F 00)41 F7'");
  EXPECT_EQ(r.Screen().Attributes(19, 16, 3), "555");  // a status byte
  EXPECT_EQ(r.Screen().Attributes(19, 19, 3), "777");
  EXPECT_EQ(r.Screen().Text(25).substr(0, 42), " HexDump:F0 41 10 42 12(40 00 7F 00)41 F7 ");
}

TEST(StudyWindow, RepeatCopyAndQuit) {
  struct Case {
    std::string keys;
    std::vector<std::string> sent;
    int row;  // a screen row to look at, and what it shows from column 13
    std::string shows;
    int column = 13;
  };
  const Case cases[] = {
      {R"(F8 "90 3C 64" RET "R" RET)", {"90 3C 64", "90 3C 64"}, 19, " 8|90 3C 64'"},
      {R"(F8 "90 3C 64" RET "B0 07 64" RET "R 7" RET)",
       {"90 3C 64", "B0 07 64", "90 3C 64"},
       19,
       " 8|90 3C 64'"},
      // R 7 with more text: slot 7's line and the rest.
      {R"(F8 "B0 07" RET "90 3C 64" RET "R 7 64" RET)",
       {"B0 07", "90 3C 64", "B0 07 64"},
       19,
       " 8|B0 07 64'"},
      // C puts the last line into the input; nothing goes until RETURN.
      {R"(F8 "90 3C 64" RET "C" RET)", {"90 3C 64"}, 20, " 9|90 3C 64"},
      {R"(F8 "90 3C 64" RET "C" RET BS BS "00" RET)", {"90 3C 64", "90 3C 00"}, 19, " 8|90 3C 00'"},
      // Q closes; the next opening shows it as the newest line.
      {R"(F8 "90 3C 64" RET "q" RET F8)", {"90 3C 64"}, 19, " 8|Q'"},
      // ESC on an unmarked line sends it and closes the window.
      {R"(F8 "90 3C 64" ESC)", {"90 3C 64"}, 18, " 10         64", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(r.Screen().Text(c.row).substr(c.column - 1, c.shows.size()), c.shows);
  }
}

TEST(StudyWindow, CursorKeysStepTheMarkedByteWithinItsLimits) {
  struct Case {
    std::string keys;
    std::string line;  // row 20 from column 16
    std::string value;
    int beeps;  // beyond the one after the start-up screen
  };
  const Case cases[] = {
      {R"(F8 "40 00 7E)00" UP)", "40 00 7F)41", "val:127", 0},
      {R"(F8 "40 00 7F)00" UP)", "40 00 7F)41", "val:127", 1},
      {R"(F8 "40 00 7F)00" DOWN)", "40 00 7E)42", "val:126", 0},
      {R"(F8 "40 00 00)00" DOWN)", "40 00 00)40", "val:  0", 1},
      // ESC on a marked line only shows the value, the window stays.
      {R"(F8 "40 00 10)00" ESC)", "40 00 10)30", "val: 16", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_TRUE(r.sent.empty());
    EXPECT_EQ(r.Screen().Text(20).substr(15, c.line.size()), c.line);
    EXPECT_EQ(r.Screen().Text(21).substr(15, 7), c.value);
    EXPECT_EQ(r.Screen().beeps, 1 + c.beeps);
  }
}

TEST(StudyWindow, MarkedByteDoesNotMoveWhilePartOneIsOff) {
  // Part 1's channel off ("{" sixteen times from channel 0), then a step.
  std::string keys = "F3";
  for (int i = 0; i < 16; ++i) keys += " WAIT:1 {";
  const ScriptRun r = RunKeys(keys + R"( F8 "40 00 10)00" UP)");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.Screen().Text(21).substr(15, 7), "val: 16");
}

TEST(StudyWindow, LineGrownPastItsLengthByRepeatBeepsAndSendsNothing) {
  const std::string long50 = "C0 00 C0 01 C0 02 C0 03 C0 04 C0 05 C0 06 C0 07 C0";
  const ScriptRun r = RunKeys("F8 \"" + long50 + "\" RET \"R 8 00 00 00\" RET");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  ASSERT_EQ(r.sent.size(), 9u);  // the first line's eight program changes and its last byte
  EXPECT_EQ(r.Screen().Text(19).substr(12, 4), " 8|'");
  EXPECT_EQ(r.Screen().beeps, 2);
}

}  // namespace
}  // namespace tavlo::testing
