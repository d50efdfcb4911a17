#include <gtest/gtest.h>

#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

// The note number and name columns of a row, and its values.
std::string NoteOf(const ScriptRun& r, int row) { return r.Screen().Text(row).substr(14, 18); }
std::string ValuesOf(const ScriptRun& r, int row) { return r.Screen().Text(row).substr(32, 24); }

TEST(Map1Window, OpensOnNotesThirtyToThirtyNineWithTheKitName) {
  const ScriptRun r = RunKeys("S-F1");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(NoteOf(r, 11), "30 Scratch Pull   ");
  EXPECT_EQ(NoteOf(r, 16), "35 Kick Drum 2    ");
  EXPECT_EQ(NoteOf(r, 20), "39 Hand Clap      ");
  EXPECT_EQ(ValuesOf(r, 16), " 127   64   64   64    0");
  EXPECT_EQ(r.Screen().Attributes(16, 34, 3), "000");  // the cursor cell
  EXPECT_EQ(r.Screen().Attributes(16, 39, 3), "666");
  EXPECT_EQ(r.Screen().Text(21).substr(12, 46), "  [STANDARD      ]  Level Pan  Rev Chor Pitch ");
}

TEST(Map1Window, ListStopsAtTopNotesTwentyTwoAndEightyThree) {
  struct Case {
    std::string keys;
    int row;
    std::string note, values;
  };
  const Case cases[] = {
      {"S-F1" + Repeat("UP", 12), 11, "22                ", std::string(24, ' ')},
      {"S-F1" + Repeat("UP", 12), 16, "27 High Q         ", " 127   64   64   64    0"},
      {"S-F1" + Repeat("DOWN", 60), 11, "83 Jingle Bell    ", " 127   72   64   64    0"},
      {"S-F1" + Repeat("DOWN", 60), 16, "88                ", " 127   64   64   64    0"},
      {"S-F1" + Repeat("DOWN", 60), 20, "92                ", std::string(24, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " row " + std::to_string(c.row));
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(NoteOf(r, c.row), c.note);
    EXPECT_EQ(ValuesOf(r, c.row), c.values);
  }
}

TEST(Map1Window, ValueKeysSendDrumSetupMessages) {
  struct Case {
    std::string keys;
    std::vector<std::string> sent;
    int row;
    std::string values;
  };
  const Case cases[] = {
      // A held ROLL UP: one message, with the value that stands at the end.
      {"S-F1 LEFT ROLLUP ROLLUP ROLLUP",
       {"F0 41 10 42 12 41 01 23 43 58 F7"},
       16,
       " 127   64   64   64    3"},
      {"S-F1 ROLLDOWN ROLLDOWN ROLLDOWN",
       {"F0 41 10 42 12 41 02 23 7C 1E F7"},
       16,
       " 124   64   64   64    0"},
      // Pan 0 is random: RND on the row, 0 in the cursor cell.
      {"S-F1 RIGHT +SHIFT ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN -SHIFT UP",
       {"F0 41 10 42 12 41 04 23 00 18 F7"},
       17,
       " 127  RND   64   64    0"},
      // HOME/CLR on pitch stores 64, shown as 0.
      {"S-F1 LEFT ROLLUP WAIT:1 HOME",
       {"F0 41 10 42 12 41 01 23 41 5A F7", "F0 41 10 42 12 41 01 23 40 5B F7"},
       16,
       " 127   64   64   64    0"},
      // Step past the top: held at 127.
      {"S-F1 ROLLUP", {"F0 41 10 42 12 41 02 23 7F 1B F7"}, 16, " 127   64   64   64    0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(ValuesOf(r, c.row), c.values);
  }
}

TEST(Map1Window, MovingOnRightAfterAChangeStillSendsIt) {
  const ScriptRun r = RunKeys("S-F1 ROLLDOWN DOWN");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.sent, std::vector<std::string>{"F0 41 10 42 12 41 02 23 7E 1C F7"});
}

TEST(Map1Window, ReturnPlaysTheCursorNoteOnlyWhilePartTenReceives) {
  const ScriptRun on = RunKeys("S-F1 RET");
  ASSERT_EQ(on.run.status, 0) << on.run.stderrText;
  EXPECT_EQ(on.sent, std::vector<std::string>{"99 23 64"});
  // Part 10's channel up to off ("{" seven times from channel 9), then Map1.
  const ScriptRun off = RunKeys("F3" + Repeat("DOWN", 9) + Repeat("{", 7) + " S-F1 RET");
  ASSERT_EQ(off.run.status, 0) << off.run.stderrText;
  ASSERT_FALSE(off.sent.empty());
  EXPECT_EQ(off.sent.back(), "F0 41 10 42 12 40 10 02 10 1E F7");  // the channel change itself
}

TEST(Map1Window, KeepsItsPlaceBetweenOpeningsAndReturnsAsTheKeySays) {
  struct Case {
    std::string keys;
    int row;
    std::string text;
    int column = 13;
  };
  const Case cases[] = {
      // The list keeps its top note; the column starts again at level.
      {"S-F1 DOWN RIGHT ESC S-F1", 16, "  36 Kick Drum 1     127   64"},
      // ESC returns to the screen before (All goes on to Part1).
      {"S-F1 ESC", 7, " Part  ", 1},
      // A function key inside the window chooses its own screen.
      {"S-F1 F4", 8, " Ch                PC#", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(r.Screen().Text(c.row).substr(c.column - 1, c.text.size()), c.text);
  }
}

}  // namespace
}  // namespace tavlo::testing
