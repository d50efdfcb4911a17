// Saves and loads through the real program where they can go wrong: every
// file that must not change is compared byte for byte before and after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything below a directory: each entry's kind, link target or bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    const std::string name = fs::relative(path, root).string();
    if (fs::is_symlink(fs::symlink_status(path)))
      entries[name] = "link to " + fs::read_symlink(path).string();
    else if (fs::is_directory(path))
      entries[name] = "directory";
    else
      entries[name] = ReadAll(path);
  }
  return entries;
}

// A directory beside the runs' own, reached from a run as "../NAME/".
class Scratch {
 public:
  Scratch()
      : directory_(fs::temp_directory_path() /
                   ("tavlo-faults-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
  const fs::path& Path() const { return directory_.Path(); }
  fs::path operator/(const std::string& name) const { return directory_ / name; }
  // The keys that change the dialog's directory to this one (or below).
  std::string Enter(const std::string& below = "") const {
    return "BS BS BS BS BS \"../" + Path().filename().string() + "/" + below + "\" RET ";
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(directory_ / name, std::ios::binary) << bytes;
  }

 private:
  TemporaryDirectory directory_;
};

// A read-only place even for root: a tmpfs mounted read-only.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const fs::path& path) : path_(path) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!mounted_ && ::geteuid() != 0) mounted_ = ::chmod(path_.c_str(), 0555) == 0;
  }
  ~ReadOnlyMount() {
    if (::umount(path_.c_str()) != 0) ::chmod(path_.c_str(), 0755);
  }
  bool Ready() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

TEST(SaveAndLoadFaults, AFailedSaveChangesNothingAndNamesTheFile) {
  Scratch scratch;
  scratch.Write("TAVLO.set", "an unrelated setup of the user's");
  fs::create_directories(scratch / "sub" / "x.def");  // a directory at the list's name
  for (const char* name : {"y.def", "y.ex"}) scratch.Write(name, std::string("old ") + name);
  fs::create_directory(scratch / "y.set");  // the last of the three fails
  ReadOnlyMount readOnly(scratch / "ro");
  ASSERT_TRUE(readOnly.Ready());
  struct Case {
    std::string keys;
    std::string error;
  };
  const Case cases[] = {
      {"F6 " + scratch.Enter() + "\"sub/x\" RET", "x.def: Not a regular file."},
      {"F6 " + scratch.Enter() + "\"ro/x\" RET", "x.def: Permission denied."},
      {"F6 " + scratch.Enter() + "\"y\" RET", "y.set: Not a regular file."},
      {"S-F6 " + scratch.Enter() + "\"ro/x\" RET", "x.gsd: Permission denied."},
      {"F6 " + scratch.Enter() + "\"sub/\" RET RET", "Bad file name."},  // no name given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto before = Snapshot(scratch.Path());
    const RunResult run = RunTavlo({"--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.Text(25).substr(6, 46),
              ("         **Err : " + c.error + std::string(46, ' ')).substr(0, 46));
    EXPECT_EQ(Snapshot(scratch.Path()), before);  // no TAVLO.set, no temporary, nothing else
    EXPECT_EQ(ReadAll(scratch / "TAVLO.set"), "an unrelated setup of the user's");
  }
}

TEST(SaveAndLoadFaults, LoadSaysWhyAFileWasNotLoadedAndSendsNothing) {
  Scratch scratch;
  scratch.Write("empty.set", "");
  scratch.Write("foreign.set", "GS CONTROL, not a setup" + std::string(800, '\0'));
  scratch.Write("short.set", "TAVLOV1.20 and then nothing");
  scratch.Write("foreign.gsd", std::string(2673, 'x'));
  struct Case {
    std::string keys;
    std::string error;
  };
  const Case cases[] = {
      {"F7 " + scratch.Enter() + "\"missing\" RET", "File not found."},
      {"F7 " + scratch.Enter() + "\"empty\" RET", "Not a settings file."},
      {"F7 " + scratch.Enter() + "\"foreign\" RET", "Not a settings file."},
      {"F7 " + scratch.Enter() + "\"short\" RET", "File too short."},
      {"S-F7 " + scratch.Enter() + "\"missing\" RET", "File not found."},
      {"S-F7 " + scratch.Enter() + "\"foreign\" RET", "Not a GSD file."},
  };
  const auto before = Snapshot(scratch.Path());
  const std::string startUpRow = RunTavlo({"/N", "--keys", "F3"}).screen.Text(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.Text(25).substr(6, 46),
              ("         **Err : " + c.error + std::string(46, ' ')).substr(0, 46));
    EXPECT_EQ(run.ReadFile("mpu.log"), "");  // nothing loaded is sent
    EXPECT_GE(run.screen.beeps, 1);
    EXPECT_EQ(run.screen.Text(9), startUpRow);  // the values are the start-up's
  }
  EXPECT_EQ(Snapshot(scratch.Path()), before);
}

// In a shared sticky directory (/tmp, a group folder) another user's link
// at the name a save writes is refused, as the kernel's
// fs.protected_symlinks refuses it; the user's own is written through.
TEST(SaveAndLoadFaults, ASaveFollowsALinkOnlyWhereTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link another owner needs root";
  Scratch scratch;
  scratch.Write("victim.set", "the victim's setup");
  scratch.Write("victim.gsd", "the victim's GSD file");
  const fs::path shared = scratch / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const char* extension : {".set", ".gsd"}) {
    const fs::path link = shared / (std::string("song") + extension);
    fs::create_symlink(scratch / (std::string("victim") + extension), link);
    ASSERT_EQ(::lchown(link.c_str(), 4242, 4242), 0);
  }
  const auto before = Snapshot(scratch.Path());
  for (const std::string& keys : {"F6 " + scratch.Enter("shared/") + "\"song\" RET",
                                  "S-F6 " + scratch.Enter("shared/") + "\"song\" RET"}) {
    SCOPED_TRACE(keys);
    const RunResult run = RunTavlo({"--keys", keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.Text(25).substr(6, 46), std::string("         **Err : song") +
                                                     (keys[0] == 'F' ? ".set" : ".gsd") +
                                                     ": Permission denied. ");
    EXPECT_EQ(Snapshot(scratch.Path()), before);
  }

  // The user's own links: written through, and still links.
  for (const char* extension : {".set", ".gsd"})
    ASSERT_EQ(::lchown((shared / (std::string("song") + extension)).c_str(), 0, 0), 0);
  const RunResult run =
      RunTavlo({"--keys", "F6 " + scratch.Enter("shared/") + "\"song\" RET S-F6 RET"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(shared / "song.set")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(shared / "song.gsd")));
  EXPECT_EQ(ReadAll(scratch / "victim.set").substr(0, 10), "TAVLOV1.20");
  EXPECT_EQ(ReadAll(scratch / "victim.set").size(), 769u);
  EXPECT_EQ(ReadAll(scratch / "victim.gsd").substr(14, 10), "GS CONTROL");
  EXPECT_TRUE(fs::is_regular_file(shared / "song.def"));
}

// A save killed at any moment leaves at worst its temporaries; the next save
// beside them removes those whose writer has ended.
TEST(SaveAndLoadFaults, TheNextSaveRemovesTheTemporariesOfKilledSaves) {
  Scratch scratch;
  fs::copy_file(fs::path(TAVLO_SOURCE_DIR) / "data" / "tavlo.ini", scratch / "tavlo.ini");
  std::string saves;
  for (int i = 0; i < 40; ++i) saves += "F6 RET S-F6 RET ";
  std::mt19937 random(12345);
  for (int kill = 0; kill < 20; ++kill) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(scratch.Path().c_str()) != 0) ::_exit(120);
      ::setenv("KEBRI_SEGMENT", ("/tavlo-test-no-player-" + std::to_string(::getpid())).c_str(), 1);
      ::execl(TAVLO_BINARY, TAVLO_BINARY, "--headless", "--keys", saves.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(122);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 400));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // Planted as well, so the test never depends on where the kills fell.
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  for (const char* name : {"TAVLO.set", "TAVLO.def", "TAVLO.ex", "TAVLO.gsd"})
    scratch.Write(std::string(name) + ".tmp" + std::to_string(ended) + "-0", "half");
  const std::string running = std::string("TAVLO.set.tmp") + std::to_string(::getpid()) + "-0";
  scratch.Write(running, "a save still going on");

  const RunResult run = RunTavlo({"--keys", "F6 " + scratch.Enter() + "\"TAVLO\" RET S-F6 RET"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  for (const auto& entry : fs::directory_iterator(scratch.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find(".tmp") == std::string::npos || name == running) << name;
  }
  EXPECT_EQ(ReadAll(scratch / "TAVLO.set").size(), 769u);
}

}  // namespace
}  // namespace tavlo::testing
