/*
 * Drives the file name dialog with scripted keys on a virtual machine and checks the name and
 * extension it hands back, the screen it leaves and the current directory. Ask builds a new
 * machine, console and dialog for each run, so runs share nothing but the files and the current
 * directory of the fixture. Tests therefore create their files first, then call Ask, often once
 * per row of a case table. When the scripted keys run out while the dialog still waits, the run
 * ends by an exception that Ask turns into a marked result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "FilesFixture.h"
#include "console/ConsoleFixture.h"
#include "files/FileNameDialog.h"
#include "files/SetupFiles.h"

namespace tavlo::files::testing {
namespace {

const std::string kDown = host::ExtendedKey(host::KeyCodes::Down);
const std::string kUp = host::ExtendedKey(host::KeyCodes::Up);
const std::string kRight = host::ExtendedKey(host::KeyCodes::Right);
const std::string kReturn = "\r", kEsc = "\x1b", kBackspace = "\b";

// Keys a user types, one character a key.
std::deque<std::string> Typed(const std::string& text) {
  // Each element is one key press; the arrow keys above are whole strings because one such key
  // must stay one element.
  std::deque<std::string> keys;
  for (const char c : text) keys.emplace_back(1, c);
  return keys;
}

class FileNameDialogTest : public FilesFixture {
 protected:
  // The extension tells how the run ended: the extension asked for after a choice, kEscMark after
  // Esc, or "(still asking)" when the keys ran out.
  struct Result {
    std::string name, extension;
    std::vector<std::string> rows;  // rows 1-25 of the screen as the dialog left it
  };
  // Runs the dialog with the keys; after them a wait ends the run.
  Result Ask(std::deque<std::string> keys, std::string name = "", std::string extension = ".SET",
             std::span<const std::string_view> also = {}) {
    // The machine takes over the keys, which is why every run needs a deque of its own.
    host::Machine machine(std::make_unique<host::VirtualClock>(),
                          std::make_unique<console::TypingFrontend>(std::move(keys)));
    console::Console console(machine);
    console.SetUpScreen(false, std::nullopt);
    FileNameDialog dialog(console);
    dialog.ListAlso(also);
    Result result;
    try {
      dialog.AskFileName(name, "読み込む", extension);
    } catch (const host::ProgramExit&) {
      // The dialog has not returned here, so the extension could still be the one passed in and
      // look like an accepted name. The mark keeps the two apart.
      result.extension = "(still asking)";
    }
    if (result.extension.empty()) result.extension = extension;
    result.name = name;
    // Rows and columns count from 0 here, so rows[12] is the screen's row 13 and rows[24] its row
    // 25. A cell gives one byte, hence a Japanese character takes two.
    for (int row = 0; row < 25; ++row) {
      std::string text;
      for (int c = 0; c < host::kTextColumns; ++c)
        text.push_back(static_cast<char>(machine.Text().At(row, c).character));
      result.rows.push_back(text);
    }
    return result;
  }
  // The dialog returns names with their full path, so expected names are built on this prefix.
  std::string Current() const { return directory_.string() + "/"; }
  void Touch(const std::string& name) const { Write(name, "x"); }
};

TEST_F(FileNameDialogTest, ListsTheExtensionsFilesByNameAndPicksOneWithoutItsExtension) {
  for (const char* name : {"b.set", "A.SET", "c.Set", "d.def", "a-rather-long-name.set"})
    Touch(name);
  // By name this directory would come fifth, in slot 4. The case that moves Down twice lands there
  // and gets no name, which shows that neither it nor d.def is listed.
  std::filesystem::create_directory(PathOf("e.set"));
  struct Case {
    std::deque<std::string> keys;
    std::string name;
  };
  // The list has four slots a row. The first Down enters it at slot 0, Right goes one slot on and
  // a second Down goes four on. In the last case Up goes back to the field, so the next Down
  // enters at "A" again instead of reaching slot 4.
  const Case cases[] = {
      {{kDown, kReturn}, "A"},
      {{kDown, kRight, kReturn}, "a-rather-long-name"},
      {{kDown, kDown, kReturn}, ""},  // slot 4 holds no file
      {{kDown, kUp, kDown, kReturn}, "A"},
  };
  for (const Case& c : cases) {
    const Result result = Ask(c.keys);
    EXPECT_EQ(result.extension, ".SET");
    EXPECT_EQ(result.name, Current() + c.name);
  }
  std::deque<std::string> keys = {kDown};
  const Result shown = Ask(keys);
  // Each slot is 14 columns wide, 13 for the name and a blank, so the long name is cut on the
  // screen; the case above still returns it whole.
  EXPECT_EQ(shown.rows[12].substr(10, 56),
            "A.SET         a-rather-long b.set         c.Set         ");
  EXPECT_EQ(shown.rows[10].substr(10, 3), "A  ");  // the field offers the picked name
}

// Load lists the other kinds of setup beside its own, one list by name; a
// file of another kind is picked with its extension.
TEST_F(FileNameDialogTest, LoadListsTheOtherKindsBesideItsOwn) {
  for (const char* name : {"b.set", "b.syx", "c.MID", "a.ex", "d.def", "e.gsd", "f.txt"})
    Touch(name);
  // The extensions match whatever their case, as c.MID shows. The expected rows leave e.gsd and
  // f.txt out, so .gsd is not among the kinds offered.
  const Result shown = Ask({kDown}, "", ".SET", kSetupExtensions);
  EXPECT_EQ(shown.rows[12].substr(10, 56),
            "a.ex          b.set         b.syx         c.MID         ");
  EXPECT_EQ(shown.rows[13].substr(10, 28), "d.def                       ");
  EXPECT_EQ(Ask({kDown, kReturn}, "", ".SET", kSetupExtensions).name, Current() + "a.ex");
  EXPECT_EQ(Ask({kDown, kRight, kReturn}, "", ".SET", kSetupExtensions).name, Current() + "b");
  for (const char* name : {"song.SYX", "dir/take.mid", "x.def", "y.Ex"})
    EXPECT_TRUE(HasSetupExtension(name)) << name;
  // A name does not count when it has Load's own .set, nothing before the dot, or a dot only in
  // its directory part.
  for (const char* name : {"song", "song.set", ".syx", "dir.mid/song", "song.gsd"})
    EXPECT_FALSE(HasSetupExtension(name)) << name;
}

TEST_F(FileNameDialogTest, ATypedNameIsReturnedInTheCurrentDirectoryAsTyped) {
  struct Case {
    std::string offered, typed, name;
  };
  // Only a relative name gets the current directory in front, and ".v2" is kept as part of the
  // name. Return without typing gives the offered path back unchanged.
  const Case cases[] = {
      {"", "song", Current() + "song"},
      {"", "song.v2", Current() + "song.v2"},
      {"/elsewhere/old", "", "/elsewhere/old"},
      {"", "/abs/name", "/abs/name"},
  };
  for (const Case& c : cases) {
    std::deque<std::string> keys = Typed(c.typed);
    keys.push_back(kReturn);
    EXPECT_EQ(Ask(keys, c.offered).name, c.name) << c.typed;
  }
}

TEST_F(FileNameDialogTest, ANameEndingInASlashChangesTheDirectory) {
  std::filesystem::create_directories(PathOf("sub/deeper"));
  std::filesystem::create_directories(PathOf("home"));
  Touch("parent.set");
  const char* home = std::getenv("HOME");
  const std::string oldHome = home != nullptr ? home : "";
  ::setenv("HOME", PathOf("home").c_str(), 1);
  struct Case {
    // Start and now are relative to the test's directory; an empty string means that directory
    // itself.
    std::string start, typed, now;
  };
  const Case cases[] = {
      {"sub", "../", ""},
      {"", "sub/deeper/", "sub/deeper"},
      {"sub", "~/", "home"},
  };
  for (const Case& c : cases) {
    std::filesystem::current_path(c.start.empty() ? directory_ : directory_ / c.start);
    std::deque<std::string> keys = Typed(c.typed);
    keys.push_back(kReturn);  // the run ends with the dialog still asking
    const Result result = Ask(keys);
    const std::filesystem::path expected = c.now.empty() ? directory_ : directory_ / c.now;
    EXPECT_EQ(std::filesystem::current_path(), expected) << c.typed;
    // The file parent.set lies only in the upper directory, so its presence shows that the list
    // was read anew after the change.
    if (c.typed == "../") {
      EXPECT_EQ(result.rows[12].substr(10, 10), "parent.set");
    }
  }
  ::setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(FileNameDialogTest, BadNamesShowTheErrorAndTheDialogGoesOn) {
  for (const std::string typed : {"a:b", "missing/"}) {
    std::deque<std::string> keys = Typed(typed);
    keys.push_back(kReturn);
    // Esc ends the run after the error. Getting kEscMark back shows that the dialog was still
    // taking keys, and the unchanged directory that the bad name had no effect.
    keys.push_back(kEsc);
    const Result result = Ask(keys);
    EXPECT_EQ(result.rows[24].substr(6, 46), "         **Err : Bad file name.               ")
        << typed;
    EXPECT_EQ(result.extension, std::string(kEscMark));
    EXPECT_EQ(std::filesystem::current_path(), directory_);
  }
}

TEST_F(FileNameDialogTest, EscReturnsTheMarkAndTheNameAsEdited) {
  std::deque<std::string> keys = Typed("draft");
  // Typing goes on behind the offered "x", giving "xdraft", and the backspace takes the last
  // letter off.
  keys.insert(keys.end(), {kBackspace, kEsc});
  const Result result = Ask(keys, "x");
  EXPECT_EQ(result.extension, std::string(kEscMark));
  EXPECT_EQ(result.name, "xdraf");
}

TEST_F(FileNameDialogTest, ALongPathScrollsInsideTheField) {
  const std::string path = "/a/path/much/longer/than/the/forty/columns/of/the/field/name";
  const Result shown = Ask({}, path);
  // The path has 60 characters: the field shows the last 39, from offset 21, and keeps its
  // fortieth column blank. The next run checks that scrolling does not shorten the name returned.
  EXPECT_EQ(shown.rows[10].substr(10, 40), path.substr(path.size() - 39) + " ");
  std::deque<std::string> keys = {kReturn};
  EXPECT_EQ(Ask(keys, path).name, path);
}

TEST_F(FileNameDialogTest, NamesTheScreenCannotShowAreListedAndStillOpen) {
  const std::string raw = "\xFF\xFEraw";
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本 in UTF-8
  Touch(raw + ".set");
  Touch(japanese + ".set");
  std::deque<std::string> keys = {kDown};
  const Result shown = Ask(keys);
  EXPECT_EQ(shown.rows[12].substr(10, 8), "\x93\xFA\x96\x7B.set");  // CP932
  // The bytes FF and FE are not valid UTF-8 and show as one question mark each. Column 24 is the
  // second slot, 14 columns after the first.
  EXPECT_EQ(shown.rows[12].substr(24, 9), "??raw.set");
  for (const std::string& expected : {japanese, raw}) {
    std::deque<std::string> pick = {kDown};
    if (expected == raw) pick.push_back(kRight);
    pick.push_back(kReturn);
    const Result result = Ask(pick);
    // The name must carry the file's own bytes, not the CP932 text or question marks of the
    // screen; otherwise the file would not be found under it.
    EXPECT_EQ(result.name, Current() + expected);
    EXPECT_TRUE(std::filesystem::exists(result.name + ".set"));
  }
}

}  // namespace
}  // namespace tavlo::files::testing
