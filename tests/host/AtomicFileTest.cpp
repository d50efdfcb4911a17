/*
 * Checks ReplaceFile, which puts new bytes in place of a file as a whole or leaves the old one
 * alone, and ReadRegularFile, which reads a regular file up to a size limit. Both return a
 * FileResult, whose error kind the tests compare with the expected one. Each test works in its own
 * temporary directory and, where a leftover could occur, counts the entries there after the call.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/AtomicFile.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::host {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  static std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Only the target (and nothing temporary) is left in the directory.
  size_t Entries() const {
    // The iterator leaves out the dot entries, so the distance is the plain number of names in the
    // directory.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(directory_),
                                             std::filesystem::directory_iterator()));
  }

  testing::TemporaryDirectory run_ = testing::DirectoryForThisTest("tavlo_atomic");
  // Refers to the path inside run_, so run_ has to stay declared above it: members are initialised
  // in the order of their declaration.
  const std::filesystem::path& directory_ = run_.Path();
};

TEST_F(AtomicFileTest, ReplacesARegularFileOrCreatesAMissingOne) {
  const std::string existing = Write("old.set", "old bytes");
  ::chmod(existing.c_str(), 0640);
  ASSERT_TRUE(ReplaceFile(existing, "new"));
  EXPECT_EQ(Contents(existing), "new");
  // The mode set before the call must carry over to the new contents; a file created afresh would
  // get its mode from the umask instead.
  EXPECT_EQ(std::filesystem::status(existing).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0640));

  ASSERT_TRUE(ReplaceFile(PathOf("fresh.ex"), std::string("\xF0\x00\xF7", 3)));
  // The explicit length keeps the zero byte in the middle, which would otherwise end the text
  // after F0.
  EXPECT_EQ(Contents(PathOf("fresh.ex")), std::string("\xF0\x00\xF7", 3));
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(AtomicFileTest, FollowsASymlinkAndReplacesItsTarget) {
  const std::string target = Write("target.png", "old");
  // The link's target is relative to the directory of the link, not to the current directory,
  // which this fixture does not change.
  std::filesystem::create_symlink("target.png", PathOf("link.png"));
  ASSERT_TRUE(ReplaceFile(PathOf("link.png"), "new"));
  // Renaming a new file over the link itself would turn it into a regular file and leave
  // target.png with the old bytes.
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.png")));
  EXPECT_EQ(Contents(target), "new");
}

TEST_F(AtomicFileTest, RefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(PathOf("directory"));
  std::filesystem::create_symlink("fifo", PathOf("link-to-fifo"));
  // The link is followed before the type is checked, so a link to a FIFO is refused like the FIFO.
  // A blocking open of a FIFO waits for its other end, and the test would hang if the refusal came
  // that late.
  for (const char* name : {"fifo", "directory", "link-to-fifo"}) {
    SCOPED_TRACE(name);
    const FileResult result = ReplaceFile(PathOf(name), "x");
    EXPECT_EQ(result.error, FileError::NotRegular);
    EXPECT_NE(result.message.find(name), std::string::npos) << result.message;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(PathOf("fifo")));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("directory")));
  EXPECT_EQ(ReplaceFile(PathOf("no-such-directory/file"), "x").error, FileError::CannotCreate);
  EXPECT_EQ(ReplaceFile("", "x").error, FileError::CannotCreate);
}

TEST_F(AtomicFileTest, AWriteCutShortByASizeLimitLeavesTheOldFile) {
  const std::string path = Write("big.gsd", "the old file");
  // The limit belongs to a child process, so it cannot touch the test's own writes.
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A failed expectation in the child would not reach the parent, so the outcome travels as the
    // exit status. Using _exit also skips the destructors and exit handlers copied from the
    // parent.
    const FileResult result = ReplaceFile(path, std::string(100000, 'x'));
    ::_exit(result.error == FileError::NoSpace ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED is false when a signal ended the child, as SIGXFSZ does by default for a write
  // beyond the limit, so ReplaceFile must have returned normally.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Contents(path), "the old file");
  // No partly written temporary file may stay beside the old one.
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(PathOf("directory"));
  Write("small", "12345");
  struct Case {
    std::string path;
    size_t limit;
    FileError error;
  };
  // The limit is inclusive: five bytes pass with a limit of 5 and are TooLarge with 4. /dev/zero
  // has no end, so it has to be refused by its type and not by reading up to the limit.
  const Case cases[] = {
      {PathOf("small"), 5, FileError::None},
      {PathOf("small"), 4, FileError::TooLarge},
      {PathOf("fifo"), 100, FileError::NotRegular},
      {PathOf("directory"), 100, FileError::NotRegular},
      {"/dev/zero", 100, FileError::NotRegular},
      {PathOf("missing"), 100, FileError::CannotRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes;
    const FileResult result = ReadRegularFile(c.path, c.limit, bytes);
    EXPECT_EQ(result.error, c.error) << result.message;
    // On failure the output string must stay empty, with no partial contents for the caller to
    // pick up.
    EXPECT_EQ(bytes, c.error == FileError::None ? "12345" : "");
  }
}

}  // namespace
}  // namespace tavlo::host
