#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

// The name field holds the directory and the last name, of five letters
// here as TAVLO is.
const std::string kClearName = " BS BS BS BS BS";
std::string Save(const std::string& name) { return " F6" + kClearName + " \"" + name + "\" RET"; }
std::string Load(const std::string& name) { return " F7" + kClearName + " \"" + name + "\" RET"; }

// Four steps on three screens: the master volume (a run of two), part 1's
// vibrato rate (a run of three), part 2's vibrato rate, part 2's volume.
const std::string kEdits =
    " F2 UP ROLLDOWN ROLLDOWN F3 ROLLUP ROLLUP ROLLUP DOWN ROLLDOWN F4 RIGHT ROLLUP";
// What the four undos send, last step first.
const std::vector<std::string> kUndone = {
    "B1 07 64",                           // part 2 volume 100
    "F0 41 10 42 12 40 12 30 40 3E F7",   // part 2 vibrato rate 64
    "F0 41 10 42 12 40 11 30 40 3F F7",   // part 1 vibrato rate 64
    "F0 41 10 42 12 40 00 04 7F 3D F7"};  // master volume 127

// The lines after the first that equals `after`, up to the next that equals `until`.
std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& after,
                                 size_t from = 0) {
  auto begin = std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), after);
  if (begin == lines.end()) return {};
  const auto end = std::find(begin + 1, lines.end(), after);
  return {begin + 1, end};
}

TEST(Undo, EditsOnThreeScreensGoBackOneByOneAndComeAgain) {
  const ScriptRun run =
      RunKeys(Save("start") + kEdits + Save("edits") + " F4" + " VF1 VF1 VF1 VF1" + Save("undon") +
              " F4 VF2 VF2 VF2 VF2" + Save("redon"));
  ASSERT_EQ(run.run.status, 0) << run.run.stderrText;
  EXPECT_EQ(run.run.ReadFile("undon.set"), run.run.ReadFile("start.set"));
  EXPECT_EQ(run.run.ReadFile("redon.set"), run.run.ReadFile("edits.set"));
  EXPECT_NE(run.run.ReadFile("edits.set"), run.run.ReadFile("start.set"));
  // Each undo sends the value it put back, one message per value.
  const auto undone = std::search(run.sent.begin(), run.sent.end(), kUndone.begin(), kUndone.end());
  EXPECT_NE(undone, run.sent.end()) << ::testing::PrintToString(run.sent);
}

TEST(Undo, Row25SaysWhatWasUndoneAndAnEditAfterAnUndoDropsTheRedo) {
  const ScriptRun undone = RunKeys(" F4 RIGHT ROLLUP ROLLUP VF1");
  EXPECT_TRUE(undone.Screen().Text(25).starts_with(" Undo: Part 1 Level 102 → 100 "))
      << undone.Screen().Text(25);
  EXPECT_EQ(undone.sent.back(), "B0 07 64");

  const ScriptRun dropped = RunKeys(" F4 RIGHT ROLLUP VF1 DOWN ROLLUP VF2");
  EXPECT_TRUE(dropped.Screen().Text(25).starts_with(" Nothing to redo."))
      << dropped.Screen().Text(25);
  EXPECT_EQ(dropped.sent.back(), "B1 07 65");  // the edit, nothing after it
}

TEST(Undo, ALoadAndAResetAreOneStepEach) {
  const ScriptRun run =
      RunKeys(" F4 RIGHT ROLLUP DOWN ROLLUP" + Save("edits") + " F9" + Load("edits") + " F4 VF1");
  ASSERT_EQ(run.run.status, 0) << run.run.stderrText;
  EXPECT_TRUE(run.Screen().Text(25).starts_with(" Undo: Load edits (2 values)"))
      << run.Screen().Text(25);
  EXPECT_EQ(run.Screen().Text(9).substr(0, 30), "  1 Piano 1          1     100");
  const std::vector<std::string> loadUndone(run.sent.end() - 2, run.sent.end());
  EXPECT_EQ(loadUndone, (std::vector<std::string>{"B0 07 64", "B1 07 64"}));

  // An import of another kind of file through Load is one step as well.
  const ScriptRun syx = RunKeys(" F4 RIGHT ROLLUP" + Save("edits") + " F9 F7 BS BS BS BS BS " +
                                "\"edits.syx\" RET F4 VF1");
  EXPECT_TRUE(syx.Screen().Text(25).starts_with(" Undo: Load edits.syx ("))
      << syx.Screen().Text(25);
  EXPECT_EQ(syx.Screen().Text(9).substr(0, 30), "  1 Piano 1          1     100");

  const ScriptRun reset = RunKeys(" F4 RIGHT ROLLUP DOWN ROLLUP F9 F4 VF1");
  EXPECT_TRUE(reset.Screen().Text(25).starts_with(" Undo: Reset (2 values)"))
      << reset.Screen().Text(25);
  EXPECT_EQ(reset.Screen().Text(10).substr(0, 30), "  2 Piano 1          1     101");
  const std::vector<std::string> resetUndone(reset.sent.end() - 2, reset.sent.end());
  EXPECT_EQ(resetUndone, (std::vector<std::string>{"B0 07 65", "B1 07 65"}));
}

TEST(Undo, AStudyDataSetSetsTheValueItAddressesAndIsAStep) {
  const std::string kStudy = " F8 RIGHT \"40 11 30 50)00 F7\" RET \"Q\" RET F3";
  const ScriptRun set = RunKeys(kStudy);
  EXPECT_EQ(set.Screen().Text(9).substr(0, 14), "  1         80");
  const ScriptRun undone = RunKeys(kStudy + " VF1");
  EXPECT_EQ(undone.Screen().Text(9).substr(0, 14), "  1         64");
  EXPECT_EQ(undone.sent.back(), "F0 41 10 42 12 40 11 30 40 3F F7");
  // In the window too, with a line half typed that stays.
  const ScriptRun inStudy =
      RunKeys(" F8 RIGHT \"40 11 30 50)00 F7\" RET \"C0\" VF1 \" 05\" RET \"Q\" RET F3");
  EXPECT_EQ(inStudy.sent, (std::vector<std::string>{"F0 41 10 42 12 40 11 30 50 2F F7",
                                                    "F0 41 10 42 12 40 11 30 40 3F F7", "C0 05"}));
  EXPECT_EQ(inStudy.Screen().Text(9).substr(0, 14), "  1         64");
}

TEST(Undo, AUserRowAtAModelValueIsAStepAndShowsTheValueUndone) {
  // The shipped page's first row is the reverb macro (4); 5 changes the time too.
  const ScriptRun run = RunKeys(" S-F4 ROLLUP VF1");
  EXPECT_EQ(run.Screen().Text(9).substr(74, 3), "  4");
  EXPECT_TRUE(run.Screen().Text(25).starts_with(" Undo: Reverb Macro 5 → 4 (+1 value)"))
      << run.Screen().Text(25);
  EXPECT_EQ(run.sent, (std::vector<std::string>{"F0 41 10 42 12 40 01 30 05 0A F7",
                                                "F0 41 10 42 12 40 01 30 04 0B F7",
                                                "F0 41 10 42 12 40 01 34 40 4B F7"}));
}

// Every kind of file Load takes is one step named after the file, its undo
// sends the value back, and it makes the compare's B; writing the setup as
// an SMF changes no value and leaves no step. (Part 1's vibrato rate is in
// every kind: .def and .ex hold exclusive messages.)
TEST(Undo, ALoadOfEachKindIsOneStepAndTheCompareBAndAnSmfExportIsNone) {
  const std::string kWritten = " F3 ROLLUP" + Save("edits") + " S-F8 RET";
  const std::string kRateBack = "F0 41 10 42 12 40 11 30 40 3F F7";
  for (const std::string file : {"edits.syx", "edits.mid", "edits.def", "edits.ex"}) {
    const std::string load = kWritten + " F9 F7" + kClearName + " \"" + file + "\" RET F3";
    const ScriptRun undone = RunKeys(load + " VF1");
    ASSERT_EQ(undone.run.status, 0) << undone.run.stderrText;
    EXPECT_TRUE(undone.Screen().Text(25).starts_with(" Undo: Load " + file + " ("))
        << undone.Screen().Text(25);
    EXPECT_EQ(undone.Screen().Text(9).substr(0, 14), "  1         64") << file;
    const auto reset =
        std::find(undone.sent.rbegin(), undone.sent.rend(), "F0 41 10 42 12 40 00 7F 00 41 F7");
    EXPECT_NE(std::find(undone.sent.rbegin(), reset, kRateBack), reset) << file;
    const ScriptRun compared = RunKeys(load + " S-F9");
    EXPECT_TRUE(
        compared.Screen().Text(25).starts_with(" B: the setup as loaded or saved (0 values"))
        << file << ": " << compared.Screen().Text(25);
  }
  const ScriptRun smf = RunKeys(kWritten + " F3 VF1");
  EXPECT_TRUE(smf.Screen().Text(25).starts_with(" Undo: Part 1 Vibrato Rate 65 → 64"))
      << smf.Screen().Text(25);
}

TEST(Compare, SwitchesSendExactlyTheValuesThatDifferAndTheTitleRowShowsWhich) {
  // SPACE (all notes off on part 2) marks where each switch begins.
  const std::string kMark = "B1 7B 00";
  const ScriptRun run = RunKeys(
      " F4 RIGHT ROLLUP RIGHT ROLLDOWN DOWN ROLLUP SPACE S-F9 SPACE S-F9 "
      "SPACE S-F9");
  ASSERT_EQ(run.run.status, 0) << run.run.stderrText;
  std::vector<std::vector<std::string>> switches;
  for (size_t at = 0; at < run.sent.size(); ++at)
    if (run.sent[at] == kMark && at + 1 < run.sent.size())
      switches.push_back(Between(run.sent, kMark, at));
  ASSERT_GE(switches.size(), 3u) << ::testing::PrintToString(run.sent);
  // To B: the loaded setup's values; back to A: the edited ones; B again: the same bytes.
  EXPECT_EQ(switches[0], (std::vector<std::string>{"B0 07 64", "B0 0A 40", "B1 0A 40"}));
  EXPECT_EQ(switches[1], (std::vector<std::string>{"B0 07 65", "B0 0A 3F", "B1 0A 41"}));
  EXPECT_EQ(switches[2], switches[0]);
  EXPECT_EQ(run.Screen().Text(1).substr(76, 3), " B ");
  EXPECT_TRUE(
      run.Screen().Text(25).starts_with(" B: the setup as loaded or saved (3 values differ)"))
      << run.Screen().Text(25);

  // B is what a Save wrote; a Save given up with ESC leaves B as it was.
  const ScriptRun saved = RunKeys(" F4 RIGHT ROLLUP" + Save("saved") + " S-F9");
  EXPECT_TRUE(saved.Screen().Text(25).starts_with(" B: the setup as loaded or saved (0 values"))
      << saved.Screen().Text(25);
  const ScriptRun cancelled = RunKeys(" F4 RIGHT ROLLUP F6 ESC S-F9");
  EXPECT_TRUE(
      cancelled.Screen().Text(25).starts_with(" B: the setup as loaded or saved (1 value differs)"))
      << cancelled.Screen().Text(25);
  EXPECT_EQ(cancelled.sent.back(), "B0 07 64");

  const ScriptRun back = RunKeys(" F4 RIGHT ROLLUP S-F9 S-F9");
  EXPECT_EQ(back.Screen().Text(1).substr(76, 3), " A ");
  EXPECT_EQ(back.Screen().Text(9).substr(0, 30), "  1 Piano 1          1     101");
}

}  // namespace
}  // namespace tavlo::testing
