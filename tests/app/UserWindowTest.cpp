#include <gtest/gtest.h>

#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

// A parameter line: address, name, minimum, maximum and starting value in
// their columns.
std::string Line(const std::string& address, const std::string& minimum, const std::string& maximum,
                 const std::string& value) {
  std::string line = " " + address + " PARAMETER  " + minimum + " " + maximum;
  line.resize(59, ' ');
  return line + value + "\r\n";
}

const std::string kHeadings = " Heading one\r\n Heading two\r\n";

// A section of its own before the shipped file's.
ScriptRun RunUser(const std::string& keys, const std::string& lines) {
  return RunKeys(keys, "[user test]\r\n" + kHeadings + lines + "[other]\r\n");
}

std::string ValueAt(const ScriptRun& r, int row) { return r.Screen().Text(row + 8).substr(74, 3); }
std::string HighlightAt(const ScriptRun& r, int row) {
  return r.Screen().Attributes(row + 8, 75, 3);
}

TEST(UserWindow, ShowsTheShippedPageWithPartLinesTakenOut) {
  const ScriptRun r = RunKeys("S-F4");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.Screen().Text(8).substr(0, 20), " Address  Parameter ");
  EXPECT_EQ(r.Screen().Text(9).substr(0, 20), " 40 01 30 REV MACRO ");
  EXPECT_EQ(ValueAt(r, 1), "  4");
  EXPECT_EQ(HighlightAt(r, 1), "GGG");
  // The heading row shows no value; the per-part rows follow without gaps.
  EXPECT_EQ(ValueAt(r, 8), "   ");
  EXPECT_EQ(r.Screen().Text(17).substr(0, 20), " 40 1n 15 RHYTHM MAP");
  EXPECT_EQ(r.Screen().Text(18).substr(0, 20), " 40 1n 16 KEY SHIFT ");
  EXPECT_EQ(ValueAt(r, 10), " 64");
  EXPECT_EQ(r.Screen().Text(20), std::string(80, ' '));
}

TEST(UserWindow, ValueKeysSendDataSetsWithinTheLimits) {
  struct Case {
    std::string keys;
    std::vector<std::string> sent;
    int row;
    std::string value;
  };
  const Case cases[] = {
      {"S-F4 ROLLUP", {"F0 41 10 42 12 40 01 30 05 0A F7"}, 1, "  5"},
      // At the maximum: the unchanged value again, no beep.
      {"S-F4 ROLLUP WAIT:1 ROLLUP WAIT:1 ROLLUP WAIT:1 ROLLUP",
       {"F0 41 10 42 12 40 01 30 05 0A F7", "F0 41 10 42 12 40 01 30 06 09 F7",
        "F0 41 10 42 12 40 01 30 07 08 F7", "F0 41 10 42 12 40 01 30 07 08 F7"},
       1,
       "  7"},
      // A held key sends the value it ends on.
      {"S-F4 ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN",
       {"F0 41 10 42 12 40 01 30 00 0F F7"},
       1,
       "  0"},
      // The heading row is passed over: the seventh DOWN lands on RHYTHM MAP.
      {"S-F4" + Repeat("DOWN", 7) + " ROLLUP", {"F0 41 10 42 12 40 11 15 01 19 F7"}, 9, "  1"},
      {"S-F4" + Repeat("DOWN", 7) + Repeat("UP", 1), {}, 7, "  0"},
      // Up from the first row wraps to the last.
      {"S-F4 UP ROLLDOWN", {"F0 41 10 42 12 40 11 13 00 1C F7"}, 11, "  0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(ValueAt(r, c.row), c.value);
    EXPECT_EQ(HighlightAt(r, c.row), "GGG");
    EXPECT_EQ(r.Screen().beeps, 1);
  }
}

TEST(UserWindow, PerPartRowsKeepAValuePerPart) {
  struct Case {
    std::string keys;
    std::string block;  // column 6 of the RHYTHM MAP row
    std::string value;  // its value
    std::vector<std::string> sent;
  };
  const std::string toRhythm = Repeat("DOWN", 7);
  const Case cases[] = {
      // The starting value until the part changes, then the "d" line's.
      {"S-F4", "n", "  0", {}},
      {"S-F4" + Repeat("RIGHT", 9), "0", "  1", {}},
      // Part 16 is the last: the values shown are those stored for it.
      {"S-F4" + toRhythm + Repeat("RIGHT", 15) + " ROLLUP" + Repeat("RIGHT", 2),
       "F",
       "  1",
       {"F0 41 10 42 12 40 1F 15 01 0B F7"}},
      // The value shown goes back to the part it was changed on.
      {"S-F4" + toRhythm + " RIGHT ROLLUP WAIT:1 RIGHT WAIT:1 LEFT",
       "2",
       "  1",
       {"F0 41 10 42 12 40 12 15 01 18 F7"}},
      {"S-F4" + Repeat("LEFT", 3), "1", "  0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScriptRun r = RunKeys(c.keys);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(r.Screen().Text(17).substr(5, 1), c.block);
    EXPECT_EQ(ValueAt(r, 9), c.value);
  }
}

TEST(UserWindow, NoByteOfEightyOrMoreGoesOut) {
  struct Case {
    std::string name, lines, keys;
    std::vector<std::string> sent;
    int row;
    std::string value;
  };
  const Case cases[] = {
      {"maximum 80h is held to 7Fh",
       Line("40 01 35", "00", "80", "7F"),
       "ROLLUP",
       {"F0 41 10 42 12 40 01 35 7F 0B F7"},
       1,
       "127"},
      {"starting value above 7Fh",
       Line("40 01 35", "00", "80", "FF"),
       "ROLLDOWN",
       {"F0 41 10 42 12 40 01 35 7E 0C F7"},
       1,
       "126"},
      {"minimum above the maximum",
       Line("40 01 35", "90", "10", "05"),
       "ROLLDOWN",
       {"F0 41 10 42 12 40 01 35 7F 0B F7"},
       1,
       "127"},
      // Their digit arithmetic makes this maximum BAh: a heading.
      {"limits that are not hex", Line("40 01 35", "ZZ", "QQ", "05"), "ROLLDOWN", {}, 1, "   "},
      {"an address that is not hex", Line("4G 01 35", "00", "7F", "05"), "ROLLUP", {}, 1, "  6"},
      {"an address byte of 80h", Line("80 01 35", "00", "7F", "05"), "ROLLUP", {}, 1, "  6"},
      // Two headings in a row: the cursor stops on the second, which sends nothing.
      {"two headings",
       Line("40 01 35", "00", "7F", "05") + Line("40 01 36", "00", "FF", "05") +
           Line("40 01 37", "00", "FF", "05") + Line("40 01 38", "00", "7F", "05"),
       "DOWN ROLLUP",
       {},
       3,
       "   "},
      {"a per-part row without its part line",
       Line("40 1n 35", "00", "7F", "05"),
       "RIGHT ROLLUP",
       {"F0 41 10 42 12 40 12 35 06 73 F7"},
       1,
       "  6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptRun r = RunUser("S-F4 " + c.keys, c.lines);
    ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
    EXPECT_EQ(r.sent, c.sent);
    EXPECT_EQ(ValueAt(r, c.row), c.value);
  }
}

TEST(UserWindow, SectionAtTheFileEndEndsWithTheFile) {
  const std::string ini = "[user last]\r\n" + kHeadings + Line("40 01 35", "00", "7F", "05") +
                          Line("40 01 36", "00", "7F", "06");
  const ScriptRun r = RunKeys("S-F4 UP", ini, Ini::Own);
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(HighlightAt(r, 2), "GGG");  // the last line, not an empty one below it
  EXPECT_EQ(ValueAt(r, 3), "   ");
}

TEST(UserWindow, EscReturnsToTheScreenBefore) {
  const ScriptRun r = RunKeys("F4 S-F4 ESC");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.Screen().Text(8).substr(0, 22), " Ch                PC#");
}

}  // namespace
}  // namespace tavlo::testing
