/*
 * Runs real programs in a PseudoTerminal and compares what they print, and feeds escape sequences
 * to a TerminalScreen and compares the cells it draws on a TextPlane. Splitting a configured
 * command into words is checked without starting anything. The tests that set SHELL change it for
 * the whole process and leave it at /bin/sh for those that follow.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/HostAccess.h"
#include "host/PseudoTerminal.h"
#include "host/TerminalScreen.h"
#include "host/TextEncoding.h"

namespace tavlo::host {
namespace {

// Everything a command line prints until it ends.
std::string OutputOf(const std::string& commandLine) {
  PseudoTerminal terminal(HostAccess::System(), 24, 80, commandLine);
  EXPECT_TRUE(terminal.Started()) << terminal.Error();
  std::string output;
  for (int i = 0; i < 2000 && terminal.Running(); ++i) terminal.Read(output, 5000);
  // The command can end while some of its output is still unread, so the rest is read until Read
  // finds nothing more. The count in the loop above keeps a command that goes on printing from
  // holding the test forever.
  while (terminal.Read(output, 0)) {
  }
  return output;
}

// Everything a program prints until it ends.
std::string ProgramOutput(const std::vector<std::string>& arguments) {
  PseudoTerminal terminal(24, 80, arguments);
  EXPECT_TRUE(terminal.Started()) << terminal.Error();
  std::string output;
  for (int i = 0; i < 2000 && terminal.Running(); ++i) terminal.Read(output, 5000);
  while (terminal.Read(output, 0)) {
  }
  return output;
}

// A path with spaces, quotes or ";" reaches the program as one argument and
// runs nothing else, whatever the user's shell is: none is asked.
TEST(PseudoTerminalTest, AProgramGetsItsArgumentsAsTheyAre) {
  // SHELL will name a script that creates this marker file. If anything started the user's shell,
  // the file would exist afterwards.
  const std::string marker = ::testing::TempDir() + "tavlo-shell-ran-" + std::to_string(::getpid());
  const std::string shell = marker + ".sh";
  {
    std::ofstream script(shell);
    script << "#!/bin/sh\ntouch " << marker << "\n";
  }
  ::chmod(shell.c_str(), 0755);
  ::setenv("SHELL", shell.c_str(), 1);
  // The brackets in the format make an empty argument visible as []. Run by a shell, the third
  // text would create PWNED.
  for (const std::string text :
       {"my song.doc", "it's.doc", "x';touch PWNED;#.mid", "$(echo no) `x` \"q\".doc", "", "-n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ProgramOutput({"printf", "[%s]", text}), "[" + text + "]");
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists("PWNED"));
  // A program that cannot be started still counts as Started; the reason arrives as terminal
  // output, with the newline turned into CR LF by the terminal.
  EXPECT_EQ(ProgramOutput({"no-such-program-here"}),
            "cannot run no-such-program-here: No such file or directory\r\n");
  std::filesystem::remove(shell);
  ::setenv("SHELL", "/bin/sh", 1);
}

TEST(PseudoTerminalTest, AConfiguredCommandSplitsAsAShellWouldWithoutRunningAnything) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(SplitCommand("less -R"), (Words{"less", "-R"}));
  EXPECT_EQ(SplitCommand("'my viewer' -x \"a b\""), (Words{"my viewer", "-x", "a b"}));
  EXPECT_EQ(SplitCommand("printf '[%s]'"), (Words{"printf", "[%s]"}));
  // A blank command is an empty list, which differs from nullopt: that means the text was refused,
  // for a substitution or an open quote.
  EXPECT_EQ(SplitCommand("  "), Words{});
  EXPECT_EQ(SplitCommand("view $(touch PWNED)"), std::nullopt);
  EXPECT_EQ(SplitCommand("view `touch PWNED`"), std::nullopt);
  EXPECT_EQ(SplitCommand("view 'unclosed"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists("PWNED"));
}

TEST(PseudoTerminalTest, RunsTheUsersShellOrSh) {
  ::setenv("SHELL", "relative/path", 1);
  // A SHELL that is not an absolute path is not used.
  EXPECT_EQ(PseudoTerminal::CommandProcessor(HostAccess::System()), "/bin/sh");
  ::setenv("SHELL", "/bin/sh", 1);
  EXPECT_EQ(OutputOf("echo $COLUMNS $TERM; tty -s && echo terminal"),
            "80 xterm-color\r\nterminal\r\n");
}

TEST(TerminalScreenTest, DrawsCharactersColoursAndTheCursor) {
  std::string replies;
  // The terminal's first line lies on row 1 of the plane, so row 0 must stay untouched.
  TerminalScreen screen(1, 24, [&replies](std::string_view reply) { replies += reply; });
  TextPlane plane;
  screen.Feed("\x1b[31mred\x1b[0m \x1b[44mbg\x1b[0m\r\n");
  screen.Feed(Cp932ToUtf8(Utf8ToCp932("日本")) + "x");
  screen.Feed("\x1b[6n");  // where is the cursor?
  screen.Draw(plane);
  // The colour numbers differ from the ANSI ones: red is 1 there (31) and 4 here, blue is 4 there
  // (44) and 1 here. A coloured background sets Make's second argument.
  EXPECT_EQ(plane.At(1, 0), (TextCell{'r', TextAttribute::Make(4, false)}));
  EXPECT_EQ(plane.At(1, 3), (TextCell{' ', TextAttribute::Make(7, false)}));
  EXPECT_EQ(plane.At(1, 4), (TextCell{'b', TextAttribute::Make(1, true)}));
  const std::string nihon = Utf8ToCp932("日本");
  // A double-byte character takes two cells, one byte in each, so x follows in column 4.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(plane.At(2, i).character, static_cast<uint8_t>(nihon[static_cast<size_t>(i)]));
  EXPECT_EQ(plane.At(2, 4).character, 'x');
  EXPECT_EQ(plane.GetCursor().row, 2);
  EXPECT_EQ(plane.GetCursor().column, 5);
  EXPECT_EQ(replies, "\x1b[2;6R");
  screen.PressKey(TerminalScreen::Key::Up);
  EXPECT_EQ(replies, "\x1b[2;6R\x1b[A");
  EXPECT_EQ(plane.At(0, 0).character, ' ');  // rows above the terminal stay
}

// The repeat sequence would hang the emulation when nothing precedes it, a
// sequence of many parameters would break it: they are dropped, in one piece
// or cut between two.
TEST(TerminalScreenTest, RepeatSequenceIsDropped) {
  TerminalScreen screen(0, 25, [](std::string_view) {});
  TextPlane plane;
  // The second repeat is cut between two Feeds and has a carriage return inside it, so an
  // unfinished sequence has to be remembered from one call to the next.
  screen.Feed("\x1b[44b\x1b[4\r");
  screen.Feed("4bok\x1b \x9f[4b\x1bP\x1b[2b\x1b");
  // ESC [1m is cut after its ESC but is no repeat, so it must not show up as text: B lands right
  // behind "ok".
  screen.Feed("[1mB\x1b[0m\x1b[" + std::string(40, ';') + "H\x1b\x7f[" + std::string(20, ':') +
              ";H");
  screen.Draw(plane);
  EXPECT_EQ(plane.At(0, 0).character, 'o');
  EXPECT_EQ(plane.At(0, 1).character, 'k');
  EXPECT_EQ(plane.At(0, 2).character, 'B');
  EXPECT_EQ(plane.At(0, 3).character, ' ');
}

}  // namespace
}  // namespace tavlo::host
