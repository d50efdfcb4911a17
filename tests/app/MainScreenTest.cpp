/*
 * Runs the program with options and a key script, then checks the text screen it leaves, its exit
 * status and its error output. The tests share only the three menu lines. Rows and columns passed
 * to the screen count from 1, while positions in substr count from 0.
 */
#include <gtest/gtest.h>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

// These are compared with the whole of row 25, so each must fill all 80 columns, blanks included.
const std::string kMenu1 =
    " (c)   All   Part1   Part2   Display     Save    Load    Study    Reset   End   ";
const std::string kMenu2 =
    "  Map1 Read      Patch   User  Verify    GSD_S   GSD_L   SMF      A/B     DOS   ";
const std::string kMenu3 =
    "  Select [NFER] mode. ==>               Hold1 Portamento Sostenuto Soft   ***   ";

TEST(MainScreen, ShowsTitleLabelsPartTableAndMenu) {
  // The empty string stands for a run without arguments. It becomes an empty list below, since
  // passing it on would hand the program an empty argument.
  for (const std::string& colours : {std::string(), std::string("/C8")}) {
    SCOPED_TRACE(colours.empty() ? "16 colours" : "8 colours");
    const RunResult run =
        RunTavlo(colours.empty() ? std::vector<std::string>{} : std::vector<std::string>{colours});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const TextScreen& s = run.screen;
    EXPECT_EQ(s.Text(1),
              "     <<<<  GS sound module controller  TAVLO v2.0   for KEBRIV3 >>>>            ");
    EXPECT_EQ(s.Attributes(1, 1, 80), std::string(80, 'B'));  // reverse blue
    EXPECT_EQ(s.Text(2).substr(0, 14), " MASTER VOLUME");
    EXPECT_EQ(s.Attributes(2, 2, 13), std::string(13, '3'));  // cyan labels
    // The All screen has drawn its values into the labels.
    EXPECT_EQ(s.Text(5).substr(0, 20), "  P-LPF  0  LEVEL 64");
    EXPECT_EQ(s.Text(7).substr(0, 13), " Part        ");
    EXPECT_EQ(s.Text(9).substr(0, 3), "  1");
    EXPECT_EQ(s.Text(24).substr(0, 3), " 16");
    EXPECT_EQ(s.Text(25), kMenu1);
    EXPECT_EQ(s.Attributes(25, 2, 79), std::string(79, '6'));  // yellow
  }
}

TEST(MainScreen, HeldShiftAndXferSwitchTheMenuLine) {
  struct Case {
    std::string keys;
    std::string menu;
  };
  // "+" holds a key and "-" lets it go. A script that ends with the key held leaves that key's
  // menu on the last screen; after a release the first menu must be back.
  const Case cases[] = {
      {"+SHIFT", kMenu2},
      {"+SHIFT WAIT:50 -SHIFT", kMenu1},
      {"+XFER", kMenu3},
      {"+XFER WAIT:50 -XFER", kMenu1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.Text(25), c.menu);
  }
}

TEST(MainScreen, ShiftHomeEndsAtOnceWithStatusTwo) {
  const RunResult run = RunTavlo({"--keys", "S-HOME F2"});
  EXPECT_EQ(run.status, 2);
  // A blank title row: the screen was cleared, and the F2 behind S-HOME drew no title again.
  EXPECT_EQ(run.screen.Text(1), std::string(80, ' '));
}

TEST(MainScreen, MissingConfigurationEndsWith255) {
  const RunResult run = RunTavlo({}, {{"TAVLOINI", "/nonexistent/dir/"}});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.screen.Text(1).find("Error:[TAVLO.INI] File not found."), std::string::npos)
      << run.screen.Text(1);
}

TEST(MainScreen, DumpThatCannotBeWrittenIsNotASuccess) {
  const RunResult run = RunTavlo({"--dump-text", "/nonexistent/dir/screen.txt"});
  EXPECT_EQ(run.status, 73);
  EXPECT_NE(run.stderrText.find("/nonexistent/dir/screen.txt: cannot create: No such file"),
            std::string::npos)
      << run.stderrText;
}

TEST(MainScreen, UnknownHostOptionIsRefusedWithAMessage) {
  const RunResult run = RunTavlo({"--no-such-option"});
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.stderrText.find("unknown option --no-such-option"), std::string::npos);
}

TEST(MainScreen, WaitLongerThanAnHourIsRefused) {
  // The number does not fit in 32 bits, so narrowing it before the check could let it pass the
  // limit.
  const RunResult run = RunTavlo({"--keys", "WAIT:999999999999"});
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.stderrText.find("wait too long in key script: WAIT:999999999999"),
            std::string::npos)
      << run.stderrText;
}

TEST(RunTavloTest, RemovesTheRunsDirectoryWithTheResult) {
  std::filesystem::path directory;
  {
    const RunResult run = RunTavlo({"--keys", "5"});
    // The path is copied out because the result, and the directory with it, ends with this block.
    directory = run.directory.Path();
    ASSERT_TRUE(std::filesystem::exists(directory / "screen.txt"));
  }
  EXPECT_FALSE(std::filesystem::exists(directory));
}

}  // namespace
}  // namespace tavlo::testing
