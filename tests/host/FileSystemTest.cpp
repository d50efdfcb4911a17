/*
 * Checks the file helpers: cutting text into lines, telling regular files from other paths, and
 * choosing the configuration and data directories. The line and configuration tests work on plain
 * values from tables, while the regular file test writes into a temporary directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/FileSystem.h"
#include "host/HostAccess.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::host {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is closed
  // before the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (directory_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  testing::TemporaryDirectory run_ = testing::DirectoryForThisTest("tavlo_fs");
  // Refers into run_, so it must stay declared after it.
  const std::filesystem::path& directory_ = run_.Path();
};

struct LinesCase {
  const char* bytes;
  std::vector<std::string> lines;
};

TEST(SplitTextLinesTest, SplitsDosAndUnixLines) {
  // An empty line in the middle is kept, but a line end at the very end adds no empty line.
  const LinesCase cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},  // last line without a line end
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\r\nb\r\n\x1A"
       "junk",
       {"a", "b"}},  // Ctrl-Z ends the text
      {"", {}},
      {"x\ry\r\n", {"x\ry"}},  // a CR inside a line stays
  };
  for (const LinesCase& c : cases) {
    EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.bytes;
  }
}

TEST_F(FileSystemTest, IsRegularFileOnlyForFiles) {
  const HostAccess& host = HostAccess::System();
  EXPECT_TRUE(host.IsRegularFile(Write("here.ini", "x")));
  EXPECT_FALSE(host.IsRegularFile((directory_ / "absent.ini").string()));
  EXPECT_FALSE(host.IsRegularFile(directory_.string()));
}

TEST(UserConfigDirectoryTest, FollowsXdgRules) {
  struct Case {
    // An unset variable is nullopt and differs from one set to an empty string, yet both fall back
    // to the home directory. With neither variable the result is empty.
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/cfg", "/home/u", "/x/cfg"},
      {"/x/cfg/", "/home/u", "/x/cfg"},
      {"relative", "/home/u", "/home/u/.config"},  // a relative value is ignored
      {"", "/home/u/", "/home/u/.config"},
      {std::nullopt, "/home/u", "/home/u/.config"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserConfigDirectory(c.xdg, c.home), c.expected) << c.xdg.value_or("-");
}

TEST(DataDirectoryTest, SourceDataHoldsTheDefaultConfiguration) {
  EXPECT_TRUE(HostAccess::System().IsRegularFile(SourceDataDirectory() + "/tavlo.ini"));
  // The installed directory is only checked for having a name, not for being there.
  EXPECT_FALSE(InstalledDataDirectory().empty());
}

}  // namespace
}  // namespace tavlo::host
