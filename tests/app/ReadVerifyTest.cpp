#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "RunTavlo.h"
#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

namespace fs = std::filesystem;

bool HaveSoundFont() { return fs::exists("/usr/share/sounds/sf2/FluidR3_GS.sf2"); }

// Study sends a program change to part 1 behind the screens' backs: a data
// set typed there would set the model too, a channel message does not.
const std::string kProgramBehindTheEditor =
    R"(F8 RIGHT BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS "C0 05" RET "Q" RET )";
const std::string kSaveAs = R"(F6 BS BS BS BS BS ")";

// Without a module that answers, a read gives up after three runs, each
// asked twice and waited for its time limit (on the program's clock), and
// changes nothing.
TEST(ReadVerify, WithoutAnAnswerTheReadSaysSoAndChangesNothing) {
  const ScriptRun r = RunKeys("S-F2");
  ASSERT_EQ(r.run.status, 0) << r.run.stderrText;
  EXPECT_EQ(r.Screen().Text(25).substr(0, 43), " Read: no answer from the module (is its MI");
  ASSERT_EQ(r.sent.size(), 6u);
  EXPECT_EQ(r.sent.front(), "F0 41 10 42 11 40 00 00 00 00 07 39 F7");
  // "/D+" asks device 11h, as every other message then goes.
  const RunResult d = RunTavlo({"--mpu=log:mpu.log", "/N", "/D+", "--keys", "S-F2"});
  EXPECT_EQ(LogLines(d, "mpu.log").front(), "F0 41 11 42 11 40 00 00 00 00 07 39 F7");
  // Verify with nothing to compare opens no list that could say "No
  // differences.".
  const ScriptRun v = RunKeys("S-F5");
  EXPECT_EQ(v.Screen().Text(25).substr(0, 45), " Verify: no answer from the module (is its MI");
  EXPECT_EQ(v.Screen().Text(12).find("No differences."), std::string::npos);
}

// The built-in synthesizer answers as a module: what it was sent behind the
// editor's back comes into the editor, and what a Load sent comes back as
// it was loaded. (Its drum maps hold a GS reset's values, which it plays as
// the kit's own, not the kit defaults of tavlo.ini: a first Read brings
// those.)
TEST(ReadVerify, TheBuiltInSynthesizerAnswersWithWhatItWasSent) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont";
  const RunResult read =
      RunTavlo({"--sb=wav:out.wav", "/N", "--keys", "S-F2 " + kProgramBehindTheEditor + "S-F2 F4"});
  ASSERT_EQ(read.status, 0) << read.stderrText;
  EXPECT_EQ(read.screen.Text(25).substr(0, 32), " Read: 803 values, 1 changed    ");
  // Part2 shows part 1 playing the synthesizer's program 6 (5 on the wire).
  EXPECT_EQ(read.screen.Text(9).substr(0, 22), "  1 E.Piano 2        6") << read.screen.Text(9);

  // A setup of non-default values saved, the synthesizer reset, the setup
  // loaded and read back: a Save gives the same file up to the drum setup,
  // which a Load does not send.
  const std::string edits = "F4 ROLLUP ROLLUP DOWN ROLLDOWN F3 RIGHT ROLLUP ROLLUP ";
  const RunResult back = RunTavlo({"--sb=wav:out.wav", "/N", "--keys",
                                   edits + kSaveAs +
                                       "first\" RET F9 F7 BS BS BS BS BS \"first\" "
                                       "RET S-F2 " +
                                       kSaveAs + "second\" RET"});
  ASSERT_EQ(back.status, 0) << back.stderrText;
  constexpr size_t kDrumOffset = 441;
  const std::string loaded = back.ReadFile("first.set");
  ASSERT_EQ(loaded.size(), 769u);
  EXPECT_NE(
      loaded.substr(0, kDrumOffset),
      RunTavlo({"--keys", kSaveAs + "blank\" RET"}).ReadFile("blank.set").substr(0, kDrumOffset));
  EXPECT_EQ(back.ReadFile("second.set").substr(0, kDrumOffset), loaded.substr(0, kDrumOffset));
}

TEST(ReadVerify, VerifyListsWhatTheSynthesizerHoldsOtherwiseAndTakesIt) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont";
  const std::string keys = "S-F2 " + kProgramBehindTheEditor + "S-F5";
  const RunResult verify = RunTavlo({"--sb=wav:out.wav", "/N", "--keys", keys});
  ASSERT_EQ(verify.status, 0) << verify.stderrText;
  // One line: what, part, the editor's value, the module's.
  EXPECT_NE(verify.screen.Text(12).find("Program"), std::string::npos) << verify.screen.Text(12);
  EXPECT_NE(verify.screen.Text(12).find("1        0       5"), std::string::npos)
      << verify.screen.Text(12);
  EXPECT_EQ(verify.screen.Text(13).substr(13, 20), std::string(20, ' '));

  const RunResult taken = RunTavlo({"--sb=wav:out.wav", "/N", "--keys", keys + " T"});
  EXPECT_NE(taken.screen.Text(12).find("No differences."), std::string::npos)
      << taken.screen.Text(12);
  EXPECT_NE(taken.screen.Text(25).find("Verify: 1 value taken from the module"), std::string::npos)
      << taken.screen.Text(25);
  const RunResult again = RunTavlo({"--sb=wav:out.wav", "/N", "--keys", keys + " T ESC S-F5"});
  EXPECT_NE(again.screen.Text(12).find("No differences."), std::string::npos)
      << again.screen.Text(12);
}

// What the editor sends as channel messages (a part's volume by control
// change 7, its bend range by RPN 0) the module keeps as part values: a Read
// leaves them as they were sent, and a bend range sent behind the editor's
// back comes into Verify's list and onto Part2. (A first Read brings the
// synthesizer's drum maps.)
TEST(ReadVerify, ChannelMessagesAndTheBendRangeComeBackAsTheModuleKeepsThem) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont";
  const std::string edits =
      "S-F2 F4 DOWN RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT ROLLUP UP LEFT LEFT LEFT LEFT LEFT ROLLUP ";
  const RunResult read = RunTavlo({"--sb=wav:out.wav", "/N", "--keys", edits + "S-F2"});
  ASSERT_EQ(read.status, 0) << read.stderrText;
  EXPECT_EQ(read.screen.Text(25).substr(0, 32), " Read: 803 values, 0 changed    ");
  EXPECT_EQ(read.screen.Text(9).substr(0, 30), "  1 Piano 1          1     101");
  EXPECT_EQ(read.screen.Text(10).substr(66, 4), "   3") << read.screen.Text(10);

  const std::string rpn = R"(S-F2 F8 RIGHT BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS )"
                          R"("B1 65 00" RET "B1 64 00" RET "B1 06 0C" RET "Q" RET )";
  const RunResult verify = RunTavlo({"--sb=wav:out.wav", "/N", "--keys", rpn + "S-F5"});
  ASSERT_EQ(verify.status, 0) << verify.stderrText;
  EXPECT_NE(verify.screen.Text(12).find("Bend Range"), std::string::npos) << verify.screen.Text(12);
  EXPECT_NE(verify.screen.Text(12).find("2        2      12"), std::string::npos)
      << verify.screen.Text(12);
  EXPECT_EQ(verify.screen.Text(13).substr(13, 20), std::string(20, ' '));
  const RunResult read12 = RunTavlo({"--sb=wav:out.wav", "/N", "--keys", rpn + "S-F2 F4"});
  EXPECT_EQ(read12.screen.Text(25).substr(0, 32), " Read: 803 values, 1 changed    ");
  EXPECT_EQ(read12.screen.Text(10).substr(66, 4), "  12") << read12.screen.Text(10);
}

// A Read and a Verify that took the module's values are one undo step each,
// named on row 25, and the undo sends the editor's values back: the module
// and the editor agree again. (The window's keys wait for the read to end.)
TEST(ReadVerify, AReadAndATakeAreOneUndoStepThatSendsTheValuesBack) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no SoundFont";
  const std::string rpn = R"(S-F2 F8 RIGHT BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS )"
                          R"("B1 65 00" RET "B1 64 00" RET "B1 06 0C" RET "Q" RET )";
  const std::pair<std::string, std::string> kCommands[] = {
      {"S-F2", " Undo: Read (1 value)"},
      {"S-F5 WAIT:3000 T WAIT:3000 ESC WAIT:3000", " Undo: Verify (1 value)"}};
  for (const auto& [command, row25] : kCommands) {
    const RunResult undone =
        RunTavlo({"--sb=wav:out.wav", "/N", "--keys", rpn + command + " F4 VF1"});
    ASSERT_EQ(undone.status, 0) << undone.stderrText;
    EXPECT_TRUE(undone.screen.Text(25).starts_with(row25)) << undone.screen.Text(25);
    EXPECT_EQ(undone.screen.Text(10).substr(66, 4), "   2") << undone.screen.Text(10);
    const RunResult again =
        RunTavlo({"--sb=wav:out.wav", "/N", "--keys", rpn + command + " F4 VF1 S-F5"});
    EXPECT_NE(again.screen.Text(12).find("No differences."), std::string::npos)
        << command << ": " << again.screen.Text(12);
  }
}

}  // namespace
}  // namespace tavlo::testing
