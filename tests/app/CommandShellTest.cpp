#include <gtest/gtest.h>

#include "ScriptRun.h"

namespace tavlo::testing {
namespace {

const std::vector<std::pair<std::string, std::string>> kShell = {{"SHELL", "/bin/sh"}};

bool ShowsLineEndingIn(const TextScreen& screen, const std::string& text) {
  for (int row = 2; row <= 25; ++row) {
    std::string line = screen.Text(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    // The typed command ends in the same word, so rows containing echo are skipped and only the
    // command's output counts.
    if (line.ends_with(text) && line.find("echo") == std::string::npos) return true;
  }
  return false;
}

TEST(CommandShell, RunsTheShellInTheTextPlane) {
  const RunResult run = RunTavlo({"/N", "--keys", "S-F10 \"echo hello\" RET"}, kShell);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(run.screen.Text(1).starts_with("EXIT で TAVLO に戻ります"));
  EXPECT_TRUE(ShowsLineEndingIn(run.screen, "hello"));
}

TEST(CommandShell, ExitComesBackToAFreshMainScreen) {
  const RunResult run = RunTavlo({"/N", "--keys", "S-F10 \"echo hello\" RET \"exit\" RET"}, kShell);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.screen.Text(1).substr(0, 20), "     <<<<  GS sound ");
  EXPECT_EQ(run.screen.Text(7).substr(0, 24), " Part            Vibrato");  // Part1
  EXPECT_FALSE(ShowsLineEndingIn(run.screen, "hello"));
}

// The window gives Ctrl+Z to the editor as undo; inside the shell a program
// gets the ^Z a terminal sends, and F11 alone sends nothing. The ^Z waits
// for the shell to have run stty (typed before, the terminal takes it as the
// suspend key), and the screen for od on a loaded machine.
TEST(CommandShell, CtrlZReachesTheProgramAsAControlZ) {
  const RunResult run = RunTavlo({"/N", "--keys",
                                  "S-F10 \"stty -isig; head -c 3 | od -An -c\" RET WAIT:1000 VF1 "
                                  "+CTRL VF1 -CTRL \"x\" RET WAIT:1000"},
                                 kShell);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(ShowsLineEndingIn(run.screen, "032   x  \\n")) << run.screen.Text(3);
}

}  // namespace
}  // namespace tavlo::testing
