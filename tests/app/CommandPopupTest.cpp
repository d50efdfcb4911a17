#include <gtest/gtest.h>

#include <fstream>

#include "ScriptRun.h"
#include "app/CommandPopup.h"
#include "console/ConsoleFixture.h"
#include "host/Clocks.h"
#include "params/ModelSetUp.h"

namespace tavlo::testing {
namespace {

const std::vector<std::pair<std::string, std::string>> kShell = {{"SHELL", "/bin/sh"}};

TEST(CommandPopup, NeverCoversTheCurrentPart) {
  struct Case {
    std::string keys;
    int firstRow;
  };
  // F3 starts on part 1; UP from there wraps to part 16.
  for (const Case& c :
       {Case{"F3 HELP", 20}, Case{"F3 DOWN DOWN HELP", 20}, Case{"F3 UP UP UP UP UP HELP", 10}}) {
    // Two DOWN lead to part 3 and five UP to part 12. For parts 1 and 3 the pop-up is expected
    // from row 20, for part 12 from row 10, with the prompt on its second line.
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"/N", "--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.Text(c.firstRow + 1).substr(27, 37), "   >" + std::string(33, ' '));
    EXPECT_EQ(run.screen.Text(c.firstRow).substr(27, 37), std::string(37, ' '));
  }
}

TEST(CommandPopup, SlashSetsTheHighlightedValueWithinItsRange) {
  struct Case {
    std::string screen;  // keys that choose the screen and the cell
    std::string typed;
    std::string after;  // keys after the pop-up
    std::vector<std::string> messages;
    int beeps;  // more than after an empty command line
  };
  const Case cases[] = {
      // Part 5, vibrato rate (14-114).
      {"F3 DOWN DOWN DOWN DOWN", "/64", "", {"F0 41 10 42 12 40 15 30 40 3B F7"}, 0},
      {"F3 DOWN DOWN DOWN DOWN", "/200", "", {"F0 41 10 42 12 40 15 30 72 09 F7"}, 1},
      {"F3", "0", "", {"F0 41 10 42 12 40 11 30 0E 71 F7"}, 1},
      // Part2, volume of part 2: a channel message; the highlight stays on
      // the volume, so ROLL UP goes on from the new value.
      {"F4 DOWN RIGHT", "/50", "ROLLUP", {"B1 07 32", "B1 07 33"}, 0},
      // The All screen's field (reverb character), not a part's value.
      {"F2 DOWN",
       "/3",
       "ROLLUP",
       {"F0 41 10 42 12 40 01 32 03 0A F7", "F0 41 10 42 12 40 01 32 04 09 F7"},
       0},
      // Map1: the pan of the note on the cursor row, not part 10's row 1.
      {"S-F1 RIGHT", "/100", "", {"F0 41 10 42 12 41 04 23 64 34 F7"}, 0},
      // The Display screen highlights no value.
      {"F5", "/1", "", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen + " " + c.typed);
    const RunResult base = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", c.screen + " HELP RET"});
    const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys",
                                    c.screen + " HELP \"" + c.typed + "\" RET " + c.after});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(LogLines(run, "mpu.log"), c.messages);
    EXPECT_EQ(run.screen.beeps, base.screen.beeps + c.beeps);
  }
}

// The screen under the pop-up shows the value sent, highlighted where it was.
TEST(CommandPopup, TheScreenShowsTheValueSlashSent) {
  const RunResult run = RunTavlo({"/N", "--keys", "F4 DOWN RIGHT HELP \"/50\" RET"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.screen.Text(10).substr(27, 3), " 50");
  // Row 25 echoes the message; above it, the pop-up left nothing behind and
  // the highlight is where it was.
  const RunResult plain = RunTavlo({"/N", "--keys", "F4 DOWN RIGHT"});
  EXPECT_EQ(run.screen.Attributes(10, 28, 3), "GGG");
  for (int row = 1; row <= 24; ++row)
    EXPECT_EQ(run.screen.Attributes(row, 1, 80), plain.screen.Attributes(row, 1, 80)) << row;
}

TEST(CommandPopup, OpReplacesTheSwitches) {
  // After "op" the line is edited rather than typed afresh: the two BS take out "/N" before "/D+"
  // goes in. INS then sends a message whose third byte shows the device in use.
  const RunResult run =
      RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", "HELP \"op\" RET BS BS \"/D+\" RET INS"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  // "/D+" in force, "/N" gone: the note switch goes to device 11h.
  EXPECT_EQ(LogLines(run, "mpu.log"),
            (std::vector<std::string>{"F0 41 11 42 12 40 11 08 01 26 F7"}));
}

TEST(CommandPopup, ColourSettingShowsTheValues) {
  const RunResult run = RunTavlo({"/N", "--keys", "HELP c RET UP UP UP"});
  EXPECT_EQ(run.screen.Text(21).substr(30, 20), "color set>  693  596");
}

TEST(CommandPopup, OtherTextRunsAsACommandAndWaitsForAKey) {
  // The command's output must still stand on the first line when the script ends without another
  // key. The second run adds SPACE after a wait and expects the main screen back.
  const RunResult waiting = RunTavlo({"/N", "--keys", "HELP \"echo Hi there\" RET"}, kShell);
  EXPECT_TRUE(waiting.screen.Text(1).starts_with("Hi there"));
  const RunResult back =
      RunTavlo({"/N", "--keys", "HELP \"echo Hi there\" RET WAIT:400 SPACE"}, kShell);
  EXPECT_TRUE(back.screen.Text(1).starts_with("     <<<<  GS sound"));
  EXPECT_EQ(back.screen.Text(21).find('>'), std::string::npos);  // the pop-up is gone
}

TEST(CommandPopup, DocumentIsTheSongsNameWithItsExtension) {
  const TemporaryDirectory directory(std::filesystem::temp_directory_path() /
                                     ("tavlo-doc-" + std::to_string(::getpid())));
  // The directory's name has a dot of its own, so "noext" below checks that an extension is looked
  // for in the file name and not in the whole path.
  const std::string dir = directory.Path().string() + "/v1.2/";
  std::filesystem::create_directories(dir);
  for (const char* name : {"my song.doc", "other.TXT"}) std::ofstream(dir + name) << "text\n";
  using app::CommandPopup;
  // "DOC" finds "my song.doc": case is ignored in the search, and the result keeps the spelling
  // found on disk. Where no such file exists, as for other.mid with "DOC", the fallback comes
  // back.
  EXPECT_EQ(CommandPopup::DocumentPath(host::HostAccess::System(), dir + "my song.rcp", "DOC",
                                       "fallback"),
            dir + "my song.doc");
  EXPECT_EQ(
      CommandPopup::DocumentPath(host::HostAccess::System(), dir + "other.mid", "TXT", "fallback"),
      dir + "other.TXT");
  EXPECT_EQ(
      CommandPopup::DocumentPath(host::HostAccess::System(), dir + "other.mid", "DOC", "fallback"),
      "fallback");
  EXPECT_EQ(CommandPopup::DocumentPath(host::HostAccess::System(), dir + "noext", "DOC", ""), "");
}

// The viewer of tavlo.ini gets the document as one argument, whatever its
// name holds, and no shell reads it: not even one that quotes otherwise.
TEST(CommandPopup, ViewerGetsTheDocumentPathAsOneArgument) {
  const TemporaryDirectory directory(std::filesystem::temp_directory_path() /
                                     ("tavlo-view-" + std::to_string(::getpid())));
  const std::string shell = directory.Path().string() + "/fish";
  std::ofstream(shell) << "#!/bin/sh\ntouch " << directory.Path().string() << "/SHELL-RAN\n";
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  ::setenv("SHELL", shell.c_str(), 1);
  const std::string song = directory.Path().string() + "/x';touch PWNED;#.rcp";
  std::ofstream(directory.Path().string() + "/x';touch PWNED;#.doc") << "text\n";

  host::Machine machine(
      std::make_unique<host::VirtualClock>(),
      std::make_unique<console::TypingFrontend>(std::deque<std::string>{"h", "\r"}));
  console::Console console(machine);
  params::ParameterModel model;
  app::Options options("", std::nullopt);
  const std::string viewer = "printf '[%s]'";
  const std::string docDefault;
  int mainScreens = 0;
  app::CommandPopup popup(console, model,
                          {options, viewer, docDefault, [] {}, [&mainScreens] { ++mainScreens; }});
  std::string path = song;
  EXPECT_EQ(popup.Run(path, 2, nullptr), app::CommandPopup::End::Redrawn);
  EXPECT_EQ(path, directory.Path().string() + "/x';touch PWNED;#.doc");
  std::string shown;
  for (int column = 0; column < host::kTextColumns; ++column)
    shown.push_back(static_cast<char>(machine.Text().At(0, column).character));
  EXPECT_TRUE(shown.starts_with("[" + path + "]")) << shown;
  EXPECT_EQ(mainScreens, 1);
  EXPECT_FALSE(std::filesystem::exists("PWNED"));
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "SHELL-RAN"));
  ::setenv("SHELL", "/bin/sh", 1);
}

}  // namespace
}  // namespace tavlo::testing
