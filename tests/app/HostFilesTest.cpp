/*
 * Runs the real program on awkward output and input paths and checks its exit status, its stderr
 * text and, for dumps, what is left on disk. A table case gets an emptied directory from Scratch,
 * one prepared entry from Make, then a run through RunTavlo, and the directory is removed at the
 * end. Refused dump targets end with 73, a bad key file with 64 and a bad configuration with 255.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

namespace fs = std::filesystem;

// What stands at a name before the run.
enum class Kind { Missing, Fifo, Directory, LinkToFile, LinkToZero, LinkToUnreadable, Huge };

// An ASSERT in this helper returns from Make alone, so the calling test records the failure and
// still runs its case.
void Make(const fs::path& path, Kind kind) {
  switch (kind) {
    case Kind::Missing:
      break;
    case Kind::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      break;
    case Kind::Directory:
      fs::create_directory(path);
      break;
    case Kind::LinkToFile:
      // The target holds three bytes and the check reads four, so a target left unwritten can
      // match neither expected head. The link is relative and resolves beside itself.
      std::ofstream(path.string() + ".target") << "old";
      fs::create_symlink(path.filename().string() + ".target", path);
      break;
    case Kind::LinkToZero:
      // /dev/zero has no end, so the program must refuse it by file type; reading until end of
      // file would never finish.
      fs::create_symlink("/dev/zero", path);
      break;
    // On Linux this path counts as a regular file, so the case gets past the type check and
    // reaches the read error.
    case Kind::LinkToUnreadable:
      // Reading the process's own memory from address 0 fails with EIO.
      fs::create_symlink("/proc/self/mem", path);
      break;
    case Kind::Huge:
      std::ofstream(path).close();
      // resize_file needs an existing file, hence the empty one created just before.
      fs::resize_file(path, 17 * 1024 * 1024);
      break;
  }
}

// The run's directory is made by RunTavlo; this one holds what the case
// prepares, at a fixed place for the run to find.
fs::path Scratch() {
  // The process id and test name keep tests running in parallel apart. Cases of one test share the
  // path, so leftovers must be cleared first.
  const fs::path directory =
      fs::temp_directory_path() / ("tavlo-files-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(directory);
  fs::create_directories(directory);
  return directory;
}

TEST(HostFiles, DumpsReplaceOnlyRegularFilesAndFollowLinks) {
  struct Case {
    const char* option;
    Kind kind;
    int status;
    // An empty message is found at position 0 of any text, so the success rows rest on the status
    // and the file checks.
    const char* message;
  };
  const Case cases[] = {
      {"--dump-text", Kind::LinkToFile, 0, ""},
      {"--screenshot", Kind::LinkToFile, 0, ""},
      {"--dump-text", Kind::Fifo, 73, "out: a FIFO, not replaced"},
      {"--screenshot", Kind::Fifo, 73, "out: a FIFO, not replaced"},
      {"--dump-text", Kind::Directory, 73, "out: a directory, not replaced"},
      {"--screenshot", Kind::Directory, 73, "out: a directory, not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + std::to_string(static_cast<int>(c.kind)));
    const fs::path scratch = Scratch();
    const fs::path out = scratch / "out";
    Make(out, c.kind);
    const RunResult run = RunTavlo({c.option, out.string()});
    EXPECT_EQ(run.status, c.status) << run.stderrText;
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
    // symlink_status does not follow the link, so a dump that replaced the link itself would show
    // up here as a regular file.
    const fs::file_status kept = fs::symlink_status(out);
    switch (c.kind) {
      case Kind::LinkToFile: {
        EXPECT_TRUE(fs::is_symlink(kept));
        std::ifstream in(out.string() + ".target", std::ios::binary);
        // Starts as four NULs, so a missing or short target cannot pass for a dump.
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head, std::string(c.option) == "--screenshot" ? "\x89PNG" : "    ");
        break;
      }
      case Kind::Fifo:
        EXPECT_TRUE(fs::is_fifo(kept));
        break;
      default:
        EXPECT_TRUE(fs::is_directory(kept));
    }
    // The link and its target make two entries; a FIFO or a directory stands alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()),
              c.kind == Kind::LinkToFile ? 2 : 1);  // no temporary left behind
    fs::remove_all(scratch);
  }
}

TEST(HostFiles, EmptyDumpNamesAreRefused) {
  for (const char* option : {"--dump-text=", "--screenshot="}) {
    const RunResult run = RunTavlo({option});
    EXPECT_EQ(run.status, 64) << option;
    EXPECT_NE(run.stderrText.find("needs a file name"), std::string::npos) << run.stderrText;
  }
}

TEST(HostFiles, KeyFileAndConfigurationAreReadOnlyAsRegularFiles) {
  struct Case {
    bool configuration;  // tavlo.ini, else the key file
    Kind kind;
    const char* message;
  };
  const Case cases[] = {
      {false, Kind::Directory, "keys: a directory, not read"},
      {false, Kind::Fifo, "keys: a FIFO, not read"},
      {false, Kind::LinkToZero, "keys: a device, not read"},
      {false, Kind::Missing, "keys: cannot open: No such file"},
      {false, Kind::Huge, "keys: larger than"},
      {true, Kind::Fifo, "tavlo.ini: a FIFO, not read"},
      {true, Kind::LinkToZero, "tavlo.ini: a device, not read"},
      {true, Kind::LinkToUnreadable, "tavlo.ini: cannot read: Input/output error"},
      {true, Kind::Huge, "tavlo.ini: larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message));
    const fs::path scratch = Scratch();
    Make(scratch / (c.configuration ? "tavlo.ini" : "keys"), c.kind);
    // The variable holds a directory and needs its closing slash, since the program looks for
    // tavlo.ini under that prefix.
    const RunResult run = c.configuration ? RunTavlo({}, {{"TAVLOINI", scratch.string() + "/"}})
                                          : RunTavlo({"--keys-file", (scratch / "keys").string()});
    EXPECT_EQ(run.status, c.configuration ? 255 : 64);
    if (c.configuration) {
      // The screen gives the same text whatever is wrong with the configuration; only stderr names
      // the cause.
      EXPECT_NE(run.screen.Text(1).find("Error:[TAVLO.INI] File not found."), std::string::npos);
    }
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
    fs::remove_all(scratch);
  }
}

}  // namespace
}  // namespace tavlo::testing
