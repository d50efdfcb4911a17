// Where kebri keeps its segment, and how it starts and is reached under
// load: real processes, each test with a segment name (or runtime
// directory) of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "KebriProcess.h"
#include "host/PlayerSegment.h"
#include "midi/PlayerLink.h"
#include "player/SongBytes.h"

namespace tavlo::player {
namespace {

using namespace testing;
using host::PlayerSegment;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class KebriSegmentTest : public ::testing::Test {
 protected:
  KebriSegmentTest() {
    ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1);
    fs::create_directories(directory_);
  }
  ~KebriSegmentTest() override {
    RunKebri("--stop");
    PlayerSegment::Remove(segment_);
    ::unlink(PlayerSegment::LockPathOf(segment_).c_str());
    fs::remove_all(directory_);
  }

  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static size_t Size(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
  }
  // A note every 10 ms or so on channel 1, looping: a log that grows while
  // the player plays.
  std::string Dense() const {
    std::vector<TimedEvent> events{{0, Name("Dense")}};
    for (int i = 0; i < 100; ++i) {
      events.push_back({0, {0x90, 0x3C, 0x64}});
      events.push_back({10, {0x80, 0x3C, 0x00}});
    }
    const std::string path = Path("dense.mid");
    WriteBytes(path, SongFile(0, 480, {Track(events)}));
    return path;
  }
  // Waits up to the limit for text to be in the log.
  static bool Arrives(const std::string& log, const std::string& text,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto start = Clock::now();
    while (Read(log).find(text) == std::string::npos) {
      if (Clock::now() - start > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::string segment_ = "/tavlo-test-place-" + std::to_string(::getpid());
  std::string directory_ = ::testing::TempDir() + "kebri-place-" + std::to_string(::getpid());
};

// Another user's file (or a link) at the segment's name is neither opened
// nor followed: the player takes the next free name, the editor finds it
// there, and the planted file stays as it was.
TEST_F(KebriSegmentTest, ANameAnotherUserHoldsIsPassedOver) {
  if (::getuid() != 0) GTEST_SKIP() << "a file of another owner needs root to make";
  const std::string planted = PlayerSegment::PathOf(segment_);
  const std::string linked = PlayerSegment::PathOf(segment_ + ".1");
  std::ofstream(planted) << "planted";
  ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
  std::ofstream(Path("target")) << "target";
  ASSERT_EQ(::symlink(Path("target").c_str(), linked.c_str()), 0);

  const KebriRun started = RunKebri(Dense() + " --out=log:" + Path("a.log"));
  EXPECT_EQ(started.status, 0) << started.output;
  EXPECT_EQ(PlayerSegment::Name(), segment_ + ".2");
  EXPECT_EQ(PlayerSegment::OpenExisting(segment_), nullptr);
  EXPECT_EQ(PlayerSegment::OpenExisting(segment_ + ".1"), nullptr);
  midi::PlayerLink link;
  link.Detect();
  EXPECT_TRUE(link.Resident());
  EXPECT_NE(RunKebri("--status").output.find("title:  Dense\n"), std::string::npos);
  EXPECT_EQ(RunKebri("--stop").status, 0);

  EXPECT_EQ(Read(planted), "planted");
  EXPECT_EQ(Read(Path("target")), "target");
  struct stat info {};
  ASSERT_EQ(::stat(planted.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  ::unlink(planted.c_str());
  ::unlink(linked.c_str());
  PlayerSegment::Remove(segment_ + ".2");
  ::unlink(PlayerSegment::LockPathOf(segment_ + ".2").c_str());
}

// With a runtime directory of the user's own, the segment is the file
// "kebri" there (mode 0600); one that others may enter is not used.
TEST_F(KebriSegmentTest, TheSegmentLivesInThePrivateRuntimeDirectory) {
  const std::string runtime = Path("runtime");
  fs::create_directories(runtime);
  ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
  ::unsetenv("KEBRI_SEGMENT");
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_NE(PlayerSegment::Name(), runtime + "/kebri") << "a directory others may enter";
  ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
  EXPECT_EQ(PlayerSegment::Name(), runtime + "/kebri");

  const KebriRun started = RunKebri(Dense() + " --out=log:" + Path("a.log"));
  EXPECT_EQ(started.status, 0) << started.output;
  struct stat info {};
  ASSERT_EQ(::lstat((runtime + "/kebri").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(RunKebri("--status").output.find("title:  Dense\n"), std::string::npos);
  EXPECT_EQ(RunKebri("--stop").status, 0);
  EXPECT_FALSE(fs::exists(runtime + "/kebri"));
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1);
}

// Two players started at once: both report success, the later replaces
// the earlier, and --stop leaves nothing playing.
TEST_F(KebriSegmentTest, TwoPlayersStartedAtOnceLeaveOneThatStopEnds) {
  const std::string song = Dense();
  for (int run = 0; run < 10; ++run) {
    const std::string logs[] = {Path("a" + std::to_string(run) + ".log"),
                                Path("b" + std::to_string(run) + ".log")};
    KebriRun runs[2];
    std::thread second([&] { runs[1] = RunKebri(song + " --out=log:" + logs[1]); });
    runs[0] = RunKebri(song + " --out=log:" + logs[0]);
    second.join();
    EXPECT_EQ(runs[0].status, 0) << runs[0].output;
    EXPECT_EQ(runs[1].status, 0) << runs[1].output;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    size_t before[2] = {Size(logs[0]), Size(logs[1])};
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int playing = (Size(logs[0]) > before[0]) + (Size(logs[1]) > before[1]);
    EXPECT_EQ(playing, 1) << "run " << run;
    EXPECT_EQ(RunKebri("--stop").status, 0) << "run " << run;
    before[0] = Size(logs[0]);
    before[1] = Size(logs[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Size(logs[0]), before[0]) << "run " << run << ": a player nobody can stop";
    EXPECT_EQ(Size(logs[1]), before[1]) << "run " << run << ": a player nobody can stop";
    EXPECT_EQ(RunKebri("--status").output, "kebri: no player is running\n");
  }
}

// A player held up for 200 ms loses no edit and stays the editor's; with a
// hundred --volume callers at once, every edit of a burst still arrives.
TEST_F(KebriSegmentTest, AHeldUpOrBusyPlayerLosesNoEdit) {
  const std::string log = Path("a.log");
  ASSERT_EQ(RunKebri(Dense() + " --out=log:" + log).status, 0);
  midi::PlayerLink link;
  link.Detect();
  ASSERT_TRUE(link.Resident());
  const pid_t player = PlayerSegment::OpenExisting(segment_)->Owner().pid;

  ASSERT_EQ(::kill(player, SIGSTOP), 0);
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(player, SIGCONT);
  });
  const uint8_t held[] = {0xC1, 0x21};
  EXPECT_TRUE(link.SendThrough(held));
  resume.join();
  EXPECT_TRUE(link.Resident());
  EXPECT_TRUE(Arrives(log, "\nC1 21\n"));

  std::atomic<int> failed{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 100; ++i)
    callers.emplace_back([&, i] {
      if (RunKebri("--volume " + std::to_string(50 + i % 50)).status != 0) ++failed;
    });
  int sent = 0;
  for (int value = 0; value < 128; ++value) {
    const uint8_t edit[] = {0xB2, 0x0A, static_cast<uint8_t>(value)};
    sent += link.SendThrough(edit) ? 1 : 0;
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(sent, 128);
  EXPECT_TRUE(link.Resident());
  EXPECT_TRUE(Arrives(log, "\nB2 0A 7F\n"));
  const std::string text = Read(log);
  std::set<int> arrived;
  for (size_t at = text.find("\nB2 0A "); at != std::string::npos;
       at = text.find("\nB2 0A ", at + 1))
    arrived.insert(std::stoi(text.substr(at + 7, 2), nullptr, 16));
  EXPECT_EQ(arrived.size(), 128u);
}

}  // namespace
}  // namespace tavlo::player
