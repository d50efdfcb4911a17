#include <gtest/gtest.h>

#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

// Row r of the window (0-11) as the value column shows it.
std::string ValueOf(const ScriptRun& r, int row) { return r.Screen().Text(11 + row).substr(51, 5); }

// What the keys sent after the opening's test level.
std::vector<std::string> AfterOpening(const ScriptRun& r) {
  if (r.sent.empty()) return {"(nothing, not even the opening's test level)"};
  return {r.sent.begin() + 1, r.sent.end()};
}

const std::string kEqualScale = "F0 41 10 42 12 40 11 40 40 40 40 40 40 40 40 40 40 40 40 40 6F F7";

TEST(PatchWindow, OpeningSendsTheModulationTestLevelAndShowsMusicalUnits) {
  const ScriptRun r = RunKeys("S-F3");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.sent, std::vector<std::string>{"B0 01 00"});
  EXPECT_EQ(r.Screen().Text(12).substr(14, 9), "Part:  1 ");
  EXPECT_EQ(r.Screen().Text(14).substr(14, 15), "Modulation[  0]");
  EXPECT_EQ(ValueOf(r, 2), "   75");  // TVF cutoff depth 64
  EXPECT_EQ(ValueOf(r, 3), "    0");  // amplitude 64
  EXPECT_EQ(ValueOf(r, 5), "   47");  // LFO1 pitch depth 10
  EXPECT_EQ(r.Screen().Text(16).substr(31, 17), "     PITCH (cent)");
}

TEST(PatchWindow, DepthKeysSendControllerAssignMessages) {
  struct Case {
    std::string keys;
    std::vector<std::string> sent;  // after the opening's test level
    int row;
    std::string shows;
  };
  const Case cases[] = {
      {"S-F3 RIGHT DOWN", {}, 1, "    2"},
      {"S-F3 RIGHT DOWN ROLLUP", {"F0 41 10 42 12 40 21 10 43 4C F7"}, 1, "    3"},
      // Pitch depth is held to -24 .. +24 semitones and sent again at a limit.
      {"S-F3 RIGHT DOWN +SHIFT ROLLUP ROLLUP ROLLUP -SHIFT WAIT:1 ROLLUP",
       {"F0 41 10 42 12 40 21 10 58 37 F7", "F0 41 10 42 12 40 21 10 58 37 F7"},
       1,
       "   24"},
      {"S-F3 DOWN +SHIFT ROLLDOWN ROLLDOWN ROLLDOWN -SHIFT",
       {"F0 41 10 42 12 40 21 00 28 77 F7"},
       1,
       "  -24"},
      // Other depths stop at 0 and 127 without a beep.
      {"S-F3 DOWN DOWN +SHIFT ROLLUP ROLLUP ROLLUP ROLLUP ROLLUP ROLLUP ROLLUP -SHIFT",
       {"F0 41 10 42 12 40 21 01 7F 1F F7"},
       2,
       " 9600"},
      // The test level row sends nothing of its own.
      {"S-F3 ROLLUP", {}, 0, "    1"},
      // Part 2 on its own block and channel.
      {"F3 DOWN S-F3 RIGHT DOWN ROLLUP", {"F0 41 10 42 12 40 22 10 43 4B F7"}, 1, "    3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(AfterOpening(r), c.sent);
    EXPECT_EQ(ValueOf(r, c.row), c.shows);
    EXPECT_EQ(r.Screen().beeps, c.keys[0] == 'F' ? 2 : 1);  // one after each screen left
  }
}

TEST(PatchWindow, TestLevelsAndTemperaments) {
  struct Case {
    std::string keys;
    std::vector<std::string> sent;  // after the opening's test level
    std::string level;              // row 14 from column 25
  };
  const Case cases[] = {
      {"S-F3 [ WAIT:10 [ WAIT:10 RET", {"B0 01 01", "B0 01 02", "B0 01 02"}, "[  2]"},
      {"S-F3 ]", {"B0 01 00"}, "[  0]"},
      {"S-F3 [ WAIT:10 BS", {"B0 01 01", "B0 01 00"}, "[  0]"},
      // Pitch bend: En 00 ll; channel pressure two bytes.
      {"S-F3 RIGHT [", {"E0 00 01"}, "[  1]"},
      {"S-F3 RIGHT RIGHT [", {"D0 01"}, "[  1]"},
      {"S-F3 TAB TAB TAB [", {"A0 3C 01"}, "[  1]"},
      // From the scale tuning column, right goes back to modulation.
      {"S-F3 LEFT RIGHT [", {"B0 01 01"}, "[  1]"},
      // RETURN in the scale tuning column sends the whole scale.
      {"S-F3 LEFT RET", {kEqualScale}, "[  0]"},
      {"S-F3 LEFT ]",
       {"F0 41 10 42 12 40 11 40 40 4E 44 3A 48 3E 4C 42 50 46 3C 4A 33 F7"},
       "[  0]"},
      // From the last temperament "]" wraps to equal temperament.
      {"S-F3 LEFT [",
       {"F0 41 10 42 12 40 11 40 40 36 39 3A 32 3E 36 3D 38 36 3C 34 45 F7"},
       "[  0]"},
      {"S-F3 LEFT [ WAIT:10 ]",
       {"F0 41 10 42 12 40 11 40 40 36 39 3A 32 3E 36 3D 38 36 3C 34 45 F7", kEqualScale},
       "[  0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(AfterOpening(r), c.sent);
    // The level follows the column name (double-width in the scale column).
    const std::string row = r.Screen().Text(14);
    EXPECT_EQ(row.substr(row.find('['), 5), c.level);
  }
}

TEST(PatchWindow, TestLevelPastTheTopStartsAgainAtTen) {
  // SHIFT+ROLL UP on the level row (LargeCount 10) up to 127, then "[".
  const ScriptRun r = RunKeys("S-F3 +SHIFT" + Repeat("ROLLUP", 13) + " -SHIFT WAIT:1 [");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.sent.back(), "B0 01 0A");
  EXPECT_EQ(r.Screen().Text(14).substr(24, 5), "[ 10]");
}

TEST(PatchWindow, PartWithItsChannelOffShowsTheLevelButSendsNothing) {
  const ScriptRun r = RunKeys("F3" + Repeat("{", 16) + " S-F3 [ RET");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.sent.back(), "F0 41 10 42 12 40 11 02 10 1D F7");  // the channel change
  EXPECT_EQ(r.Screen().Text(14).substr(24, 5), "[  1]");
}

TEST(PatchWindow, ShortOrBrokenTemperamentSectionReadsAsFarAsItGoes) {
  // Temperament 1 named with a single tuning, a line numbered 7, and a
  // tuning of 300 held to 127; 2-4 are not given.
  const std::string section =
      "[onritsu]\r\nk   1  Short\r\nt   1   070 300\r\nt   7   001\r\n[other]\r\n";
  const ScriptRun one = RunKeys("S-F3 LEFT ]", section);
  ASSERT_EQ(one.run.status, 0) << one.run.stderrText;
  EXPECT_EQ(one.sent.back(), "F0 41 10 42 12 40 11 40 46 7F 40 40 40 40 40 40 40 40 40 40 2A F7");
  EXPECT_EQ(one.Screen().Text(17).substr(14, 11), "Short      ");
  const ScriptRun two = RunKeys("S-F3 LEFT ] WAIT:10 ]", section);
  EXPECT_EQ(two.sent.back(), kEqualScale);
  EXPECT_EQ(two.Screen().Text(18).substr(14, 11), std::string(11, ' '));
}

}  // namespace
}  // namespace tavlo::testing
