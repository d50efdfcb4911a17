#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "FilesFixture.h"
#include "files/GsdFiles.h"
#include "files/SettingsFiles.h"

namespace tavlo::files::testing {
namespace {

class FileSizeLimitTest : public FilesFixture {
 protected:
  // Runs save in a child process that may write no file above limit bytes
  // (and ignores SIGXFSZ, so a write past it fails with EFBIG instead of
  // ending the process). Returns what the child saw on row 25.
  std::string SaveUnderLimit(rlim_t limit, const std::function<void()>& save) {
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipeEnds[0]);
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit size = {limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(2);
      save();
      const std::string row = TextAt(25, 7, 46);
      const ssize_t written = ::write(pipeEnds[1], row.data(), row.size());
      ::_exit(written == static_cast<ssize_t>(row.size()) ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string row(46, '\0');
    const ssize_t got = ::read(pipeEnds[0], row.data(), row.size());
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return got > 0 ? row.substr(0, static_cast<size_t>(got)) : std::string();
  }
};

TEST_F(FileSizeLimitTest, ASaveThatHitsTheLimitLeavesTheOldFiles) {
  // Enough values off their defaults for a message list of several kB.
  for (int part = 1; part <= 16; ++part)
    for (int row = 1; row <= 10; ++row) model_.Value(row, part) = 70;
  const std::vector<std::string> names = {"song.set", "song.def", "song.ex", "song.gsd"};
  for (const std::string& name : names) Write(name, "old " + name);
  const std::string song = PathOf("song");

  const std::string settingsRow = SaveUnderLimit(2000, [&] {
    std::string name = song;
    SettingsFiles(console_, model_, send_).SaveSettings(name, {});
  });
  EXPECT_EQ(settingsRow, "         **Err : song.def: Disk full.         ");
  const std::string gsdRow =
      SaveUnderLimit(2000, [&] { GsdFiles(console_, model_, send_).SaveGsd(song); });
  EXPECT_EQ(gsdRow, "         **Err : song.gsd: Disk full.         ");

  for (const std::string& name : names) EXPECT_EQ(Read(name), "old " + name);
  for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end())
        << name << " left behind";
  }
}

}  // namespace
}  // namespace tavlo::files::testing
