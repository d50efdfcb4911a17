/*
 * Exercises ReplaceFile, ReplaceFiles and ReadRegularFile against a real directory made for each
 * test. Most tests set up files, links or FIFOs, make one call, then check the error, the bytes on
 * disk and often the number of directory entries, which gives away a forgotten temporary. Two
 * tests fork: one to get the pid of a finished process, one to confine a file size limit to a
 * child. The link ownership test needs root and is skipped otherwise.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::host {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the path is returned. An existing file is truncated.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }
  // A file that cannot be opened reads as an empty string, so a missing file and an empty one look
  // alike here.
  static std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Only the target (and nothing temporary) is left in the directory.
  size_t Entries() const {
    // Subdirectories and links count as one entry each, and their contents are not visited.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(directory_),
                                             std::filesystem::directory_iterator()));
  }

  // Must be declared before directory_, which is a reference bound to this object's path during
  // construction.
  testing::TemporaryDirectory run_ = testing::DirectoryForThisTest("tavlo_atomic");
  const std::filesystem::path& directory_ = run_.Path();
};

TEST_F(AtomicFileTest, ReplacesARegularFileOrCreatesAMissingOne) {
  const std::string existing = Write("old.set", "old bytes");
  ::chmod(existing.c_str(), 0640);
  // The mode was set with chmod because the umask could alter the one given at creation. The new
  // content has to keep that 0640.
  ASSERT_TRUE(ReplaceFile(existing, "new"));
  EXPECT_EQ(Contents(existing), "new");
  EXPECT_EQ(std::filesystem::status(existing).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0640));

  // The explicit length of 3 keeps the zero byte in the middle; without it the string would end
  // after F0h.
  ASSERT_TRUE(ReplaceFile(PathOf("fresh.ex"), std::string("\xF0\x00\xF7", 3)));
  EXPECT_EQ(Contents(PathOf("fresh.ex")), std::string("\xF0\x00\xF7", 3));
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(AtomicFileTest, FollowsASymlinkAndReplacesItsTarget) {
  const std::string target = Write("target.png", "old");
  // The link text is relative, so it resolves against the link's own directory and not the working
  // directory of the test.
  std::filesystem::create_symlink("target.png", PathOf("link.png"));
  ASSERT_TRUE(ReplaceFile(PathOf("link.png"), "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.png")));
  EXPECT_EQ(Contents(target), "new");
}

TEST_F(AtomicFileTest, SeveralFilesAreReplacedAllOrNone) {
  for (const char* name : {"a.def", "a.ex"}) Write(name, "old");
  std::filesystem::create_directory(PathOf("a.set"));  // the last one cannot be replaced
  const std::vector<FileContent> files = {
      {PathOf("a.def"), "new"}, {PathOf("a.ex"), "new"}, {PathOf("a.set"), "new"}};
  // The file that fails comes last, so the two good ones before it must still hold their old bytes
  // when the call returns.
  const FileResult failed = ReplaceFiles(files);
  EXPECT_EQ(failed.error, FileError::NotRegular);
  EXPECT_EQ(failed.path, PathOf("a.set"));
  EXPECT_EQ(Contents(PathOf("a.def")), "old");
  EXPECT_EQ(Contents(PathOf("a.ex")), "old");
  EXPECT_EQ(Entries(), 3u);  // no temporary left behind

  // With the directory gone the same list succeeds, and a.set is now created instead of replaced.
  // The count is 3 again, this time for three files.
  std::filesystem::remove(PathOf("a.set"));
  ASSERT_TRUE(ReplaceFiles(files));
  for (const char* name : {"a.def", "a.ex", "a.set"}) EXPECT_EQ(Contents(PathOf(name)), "new");
  EXPECT_EQ(Entries(), 3u);
}

// A pid that ran and has ended.
pid_t EndedPid() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stdio buffers copied from the test process. The parent then
  // waits for the child, since an unreaped one would still hold its pid and look alive.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(AtomicFileTest, TemporariesOfEndedWritersAreRemovedBeforeAWrite) {
  const std::string ended = std::to_string(EndedPid());
  // The parent of the test process stands in for a writer that is still running.
  const std::string running = std::to_string(::getppid());
  // A temporary is the target's name, .tmp, the writer's pid, a dash and a tail. The tail need not
  // be a number, but the dash is required, as the last of the kept names shows.
  const std::vector<std::string> stale = {"song.set.tmp" + ended + "-0",
                                          "song.set.tmp" + ended + "-old"};
  const std::vector<std::string> kept = {"song.set.tmp" + running + "-0",  // its writer still runs
                                         "other.set.tmp" + ended + "-0",   // beside another file
                                         "song.set.tmpx-0",  // not a temporary of this program
                                         "song.set.tmp" + ended};
  for (const auto& name : stale) Write(name, "half");
  for (const auto& name : kept) Write(name, "half");
  ASSERT_TRUE(ReplaceFile(PathOf("song.set"), "new"));
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(PathOf(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(PathOf(name))) << name;
}

// What the kernel's fs.protected_symlinks lets a user follow, whatever the
// machine's setting: the test chowns links, so it runs as root.
TEST_F(AtomicFileTest, LinksAreFollowedOnlyWhereTheKernelWouldFollowThem) {
  // Giving files to another owner is a privileged operation, so without root the setup itself
  // would fail.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link another owner needs root";
  constexpr uid_t kOther = 4242;
  const std::string target = Write("victim", "victim's file");
  struct Case {
    mode_t directoryMode;
    uid_t linkOwner;
    uid_t directoryOwner;
    bool followed;
  };
  // A link is followed if the directory is not both sticky and world-writable, or if the link
  // belongs to the user or to the directory's owner. The first row alone meets none of these.
  const Case cases[] = {
      {01777, kOther, 0, false},      // another user's link in a shared sticky directory
      {01777, 0, 0, true},            // the user's own link there
      {01777, kOther, kOther, true},  // the directory's owner's link
      {0777, kOther, 0, true},        // not sticky
      {01755, kOther, 0, true},       // sticky, but not world-writable
  };
  for (const Case& c : cases) {
    // The mode is printed in decimal, so 01777 appears as 1023 in a failure message.
    SCOPED_TRACE(std::to_string(c.directoryMode) + " " + std::to_string(c.linkOwner));
    const std::string shared = PathOf("shared");
    std::filesystem::remove_all(shared);
    std::filesystem::create_directory(shared);
    // A separate chmod is needed because the umask would strip bits from a mode given at creation.
    ASSERT_EQ(::chmod(shared.c_str(), c.directoryMode), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.directoryOwner, 0), 0);
    const std::string link = shared + "/song.set";
    std::filesystem::create_symlink(target, link);
    // lchown changes the link itself; chown would follow it and give away the victim file.
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    // An earlier followed case leaves "saved" in the target, so its content is put back before
    // each call.
    std::ofstream(target, std::ios::binary) << "victim's file";

    const FileResult result = ReplaceFile(link, "saved");
    EXPECT_EQ(result.error, c.followed ? FileError::None : FileError::PermissionDenied)
        << result.message;
    EXPECT_EQ(Contents(target), c.followed ? "saved" : "victim's file");
    EXPECT_TRUE(std::filesystem::is_symlink(link));  // written through, never replaced
    // The link is the one entry expected, so no temporary stayed in the shared directory, whether
    // the write was allowed or refused.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST_F(AtomicFileTest, RefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(PathOf("directory"));
  std::filesystem::create_symlink("fifo", PathOf("link-to-fifo"));
  // Opening a FIFO for writing normally blocks until a reader appears, so this test would hang if
  // the call did that. The link shows that the type of the target decides, while the message still
  // names the path that was passed in.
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
    // 100000 bytes cannot fit under the limit of 4096. The child reports through its exit code,
    // because a failed expectation inside it would not reach the parent's results.
    const FileResult result = ReplaceFile(path, std::string(100000, 'x'));
    ::_exit(result.error == FileError::NoSpace ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Passing the size limit raises SIGXFSZ, which ends a process by default. WIFEXITED therefore
  // also checks that the child got an error back instead of being killed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Contents(path), "the old file");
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
  // The limit is inclusive: five bytes pass with a limit of 5 and fail with 4. /dev/zero never
  // ends, so it has to be refused by its type and not by reading up to the limit.
  const Case cases[] = {
      {PathOf("small"), 5, FileError::None},
      {PathOf("small"), 4, FileError::TooLarge},
      {PathOf("fifo"), 100, FileError::NotRegular},
      {PathOf("directory"), 100, FileError::NotRegular},
      {"/dev/zero", 100, FileError::NotRegular},
      {PathOf("missing"), 100, FileError::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes;
    const FileResult result = ReadRegularFile(c.path, c.limit, bytes);
    EXPECT_EQ(result.error, c.error) << result.message;
    // On any error the output string stays empty, even for the file that was merely too large.
    EXPECT_EQ(bytes, c.error == FileError::None ? "12345" : "");
  }
}

}  // namespace
}  // namespace tavlo::host
