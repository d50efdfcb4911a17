#include <gtest/gtest.h>

#include <sstream>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

// Keys of the common key handler, through the real program, and every
// message they send (no GS reset: /N).
TEST(CommonKeys, SendTheirMessages) {
  struct Case {
    std::string keys;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"SPACE", {"B0 7B 00"}},
      {"INS", {"F0 41 10 42 12 40 11 08 01 26 F7"}},
      {"DEL", {"F0 41 10 42 12 40 11 08 00 27 F7"}},
      // Parts 1 and 3 in group 1: DEL on part 1 mutes both, in part order.
      {"F3 RET DOWN DOWN RET DEL",
       {"F0 41 10 42 12 40 11 08 00 27 F7", "F0 41 10 42 12 40 13 08 00 25 F7"}},
      {"{", {"F0 41 10 42 12 40 11 02 01 2C F7"}},
      {"}", {}},  // channel 0 is the lowest: a beep, nothing sent
      {"3", {"90 24 64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(Lines(run.ReadFile("mpu.log")), c.messages);
  }
}

TEST(CommonKeys, PartWithItsChannelOffSendsNoChannelMessages) {
  const RunResult run =
      RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", Repeat("{", 16) + "5 SPACE"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::vector<std::string> messages = Lines(run.ReadFile("mpu.log"));
  ASSERT_EQ(messages.size(), 16u);  // one receive-channel exclusive per key, then nothing
  EXPECT_EQ(messages.back(), "F0 41 10 42 12 40 11 02 10 1D F7");
  EXPECT_EQ(run.screen.Text(9).substr(1, 2), " -");
}

TEST(CommonKeys, ChannelLimitsBeepAndXferSelectsThePedal) {
  const RunResult low = RunTavlo({"--mpu=none", "/N", "--keys", "}"});
  const RunResult base = RunTavlo({"--mpu=none", "/N"});
  EXPECT_EQ(low.screen.beeps, base.screen.beeps + 1);

  const RunResult pedal = RunTavlo({"--keys", "+XFER F8"});
  EXPECT_EQ(pedal.screen.Text(25).substr(26, 10), "Sostenuto ");
  EXPECT_EQ(pedal.screen.Attributes(25, 27, 10), std::string(10, '5'));
}

TEST(CommonKeys, PopUpFromAllReturnsToPart1) {
  const RunResult run = RunTavlo({"--keys", "F1"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.screen.Text(7).substr(0, 24), " Part            Vibrato");
  EXPECT_EQ(run.screen.Attributes(9, 12, 3), "GGG");  // Part1's cursor on part 1, rate
}

TEST(CommonKeys, PopUpChosenFromAPlaceholderReturnsToTheScreenBefore) {
  // f.6 has no screen yet; f.1 chosen there returns to Part2, where f.6 began.
  const RunResult run = RunTavlo({"--keys", "F4 F6 F1"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.screen.Text(7).substr(0, 22), " Part              VEL");
}

TEST(EditingScreens, Part1ClearsTheToneNamesOfPart2) {
  const RunResult run = RunTavlo({"--keys", "F4 F3"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  for (int row = 9; row <= 24; ++row) EXPECT_EQ(run.screen.Text(row).substr(4, 6), "      ") << row;
}

TEST(EditingScreens, BankOfACompatiblePartSendsItsModeFirst) {
  // Part 5, CC#0 column, 125 queued ROLL UPs: one burst, one pair of messages.
  const std::string keys = "F4 DOWN DOWN DOWN DOWN " + Repeat("RIGHT", 5) + Repeat("ROLLUP", 125);
  const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", keys});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(Lines(run.ReadFile("mpu.log")),
            (std::vector<std::string>{"F0 41 10 16 12 10 00 10 04 5C F7", "B4 00 7D", "C4 00"}));
  // The tone name of the compatible set, in yellow.
  EXPECT_EQ(run.screen.Text(13).substr(4, 14), "Acou Piano1   ");
  EXPECT_EQ(run.screen.Attributes(13, 5, 11), std::string(11, '6'));
}

TEST(EditingScreens, CutoffStopsAtItsMaximumWithABeep) {
  const std::string keys = "F3 RIGHT RIGHT RIGHT " + Repeat("ROLLUP WAIT:1", 17);
  const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", keys});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::vector<std::string> messages = Lines(run.ReadFile("mpu.log"));
  ASSERT_EQ(messages.size(), 17u);
  EXPECT_EQ(messages[15], "F0 41 10 42 12 40 11 32 50 2D F7");  // 80
  EXPECT_EQ(messages[16], messages[15]);                        // stays 80, sent again
  const RunResult base = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "F3"});
  EXPECT_EQ(run.screen.beeps, base.screen.beeps + 1);
}

}  // namespace
}  // namespace tavlo::testing
