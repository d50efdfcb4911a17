// kebri as a real second process, playing to a log file, with a segment
// name of each test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "KebriProcess.h"
#include "app/RunTavlo.h"
#include "host/PlayerSegment.h"
#include "host/PlayerState.h"
#include "midi/PlayerLink.h"
#include "player/SongBytes.h"

namespace tavlo::player {
namespace {

using namespace testing;
using host::PlayerSegment;
using Clock = std::chrono::steady_clock;

// Runs kebri as separate processes and judges it from outside: by exit status and printed text, by
// the log its player writes, by /proc, and by the segment the player leaves for others to open.
// The fixture puts a segment name into the environment, which the started processes inherit, so
// commands, PlayerLink and the test's own lookups meet at one player. A test writes a song, starts
// it with an output, then inspects or commands the player. Teardown stops the player before it
// removes the segment and the folder.
class KebriTest : public ::testing::Test {
 protected:
  // segment_ already has its value here from its member initializer. It and the folder are named
  // by process id alone, so tests run in one process use the same names one after another and
  // depend on the destructor's clean-up.
  KebriTest() {
    ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1);
    directory_ = ::testing::TempDir() + "kebri-" + std::to_string(::getpid());
    std::system(("mkdir -p " + directory_).c_str());
  }
  ~KebriTest() override {
    // Comes first, while the segment is still there to reach the player by. The status is ignored,
    // since a test may have stopped its player already or never started one.
    Kebri("--stop");
    // Needed for a player that was killed: it had no chance to remove its segment, and the next
    // test would find it.
    PlayerSegment::Remove(segment_);
    ::unlink(PlayerSegment::LockPathOf(segment_).c_str());
    std::system(("rm -rf " + directory_).c_str());
  }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = directory_ + "/" + name;
    WriteBytes(path, bytes);
    return path;
  }
  std::string Log(const std::string& name) const { return directory_ + "/" + name; }
  // A file that can't be opened gives an empty string, so loops that poll a log simply try again.
  // Reading to the end of the stream also suits /proc files, whose reported size is 0.
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static KebriRun Kebri(const std::string& arguments) { return RunKebri(arguments); }
  // Opens the segment anew on each call, so after a replacement it names the new player. With no
  // segment the identity is a default one, with pid 0.
  host::ProcessIdentity Owner() const {
    const auto segment = PlayerSegment::OpenExisting(segment_);
    return segment ? segment->Owner() : host::ProcessIdentity{};
  }
  // A song of one bar of four notes on channel 1, looping.
  std::string Tune(const std::string& name, const std::string& title) const {
    // Each pair is a delta time in ticks and an event. Each note-off comes 480 ticks, one quarter,
    // after its note-on and the next note starts at once: 4 * 480 = 1920 ticks, a 4/4 bar. With no
    // tempo event the MIDI default of 120 bpm holds, so a pass lasts two seconds.
    return Write(name, SongFile(1, 480,
                                {Track({{0, Name(title)}}), Track({{0, {0xC0, 0x05}},
                                                                   {0, {0x90, 0x3C, 0x64}},
                                                                   {480, {0x80, 0x3C, 0x00}},
                                                                   {0, {0x90, 0x3E, 0x64}},
                                                                   {480, {0x80, 0x3E, 0x00}},
                                                                   {0, {0x90, 0x40, 0x64}},
                                                                   {480, {0x80, 0x40, 0x00}},
                                                                   {0, {0x90, 0x41, 0x64}},
                                                                   {480, {0x80, 0x41, 0x00}}})}));
  }

  std::string segment_ = "/tavlo-test-kebri-" + std::to_string(::getpid());
  std::string directory_;
};

TEST_F(KebriTest, ADamagedSongGivesOneLineAndStatusOne) {
  // Cutting four bytes off the end leaves the track's stored length unchanged, so it then reaches
  // past the end of the data.
  const Bytes good = SongFile(0, 96, {Track({{0, {0x90, 0x3C, 0x64}}})});
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"cut.mid", Bytes(good.begin(), good.end() - 4), "a chunk length past the end of the file"},
      {"zero.mid", SongFile(0, 0, {Track({})}), "a division of zero"},
      {"text.mid", Bytes{'h', 'e', 'l', 'l', 'o'}, "no MThd header"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    const KebriRun run = Kebri(path);
    EXPECT_EQ(run.status, 1) << c.name;
    // Compares the whole output, so an extra line would fail as much as a wrong reason.
    EXPECT_EQ(run.output, "kebri: " + path + ": not a MIDI file (" + c.reason + ")\n");
  }
  EXPECT_EQ(Owner().pid, 0) << "no player was started";
}

TEST_F(KebriTest, TheEditorFindsThePlayingSongsVersionAndTitle) {
  const std::string log = Log("a.log");
  // The command returns while the player goes on in the background. Detect() follows without a
  // wait, so the player must be ready to be found by the time the command ends.
  ASSERT_EQ(Kebri(Tune("tune.mid", "Morning Tune") + " --out=log:" + log).status, 0);
  midi::PlayerLink link;
  link.Detect();
  ASSERT_TRUE(link.Resident());
  EXPECT_EQ(link.VersionWord(), 0x4061);
  const auto title = link.CallPlayer(0x0400, 0);
  ASSERT_TRUE(title);
  // The title comes back as a fixed field of 66 characters filled up with spaces: 12 of "Morning
  // Tune" and 54 blanks.
  EXPECT_EQ(link.ReadBytes(*title, 66), "Morning Tune" + std::string(54, ' '));
  const auto path = link.CallPlayer(0x0500, 0);
  ASSERT_TRUE(path);
  EXPECT_EQ(link.ReadBytes(*path, 4096, true), directory_ + "/tune.mid");

  // The editor itself takes the player as resident: no GS reset of its own,
  // and its test note (key 3: note 36) goes out through the player.
  const tavlo::testing::RunResult editor =
      tavlo::testing::RunTavlo({"--mpu=log:mpu.log", "--keys=3"});
  EXPECT_EQ(editor.status, 0) << editor.stderrText;
  EXPECT_EQ(editor.ReadFile("mpu.log"), "");
  // The note passes through another process, so the log is polled for up to a second. The tune
  // itself plays only notes 3C, 3E, 40 and 41, so a 24 can't be its own.
  for (int i = 0; i < 100 && Read(log).find("90 24 64\n") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(Read(log).find("90 24 64\n"), std::string::npos) << Read(log);

  const KebriRun status = Kebri("--status");
  EXPECT_NE(status.output.find("title:  Morning Tune\n"), std::string::npos) << status.output;
  EXPECT_NE(status.output.find("state:  playing\n"), std::string::npos) << status.output;

  // --stop ends it cleanly: all notes off, and no segment left.
  EXPECT_EQ(Kebri("--stop").status, 0);
  // Checked without a wait: --stop may return only after the segment is gone.
  EXPECT_EQ(PlayerSegment::OpenExisting(segment_), nullptr);
  EXPECT_NE(Read(log).find("B0 7B 00\n"), std::string::npos) << Read(log);
  EXPECT_EQ(Kebri("--status").output, "kebri: no player is running\n");
}

TEST_F(KebriTest, ASecondKebriReplacesTheFirst) {
  ASSERT_EQ(Kebri(Tune("one.mid", "One") + " --out=log:" + Log("one.log")).status, 0);
  const host::ProcessIdentity first = Owner();
  ASSERT_EQ(Kebri(Tune("two.mid", "Two") + " --out=log:" + Log("two.log")).status, 0);
  // No wait here either, so the first player must have ended before the second start command
  // returned.
  EXPECT_NE(host::ProcessIdentity::Of(first.pid), first) << "the first player still runs";
  EXPECT_NE(Owner(), first);
  EXPECT_NE(Kebri("--status").output.find("title:  Two\n"), std::string::npos);
  // The first one ended cleanly.
  EXPECT_NE(Read(Log("one.log")).find("B0 7B 00\n"), std::string::npos);
}

// A descriptor the starter left open (low, or near the limit) is not kept
// open by the player for its lifetime.
TEST_F(KebriTest, ThePlayerKeepsNoneOfItsStartersDescriptors) {
  // An empty file is enough: only its path matters, which is what the links in /proc show for an
  // open descriptor.
  const std::string marker = Write("marker", {});
  const int file = ::open(marker.c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The highest usable descriptor is one below the limit, so a limit of 1024 gives 1023. The cap
  // keeps a huge or unlimited limit at 65535, which fits an int.
  const int high = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536) - 1);
  // Neither descriptor is marked close-on-exec, as dup2 never copies that flag, and both stay open
  // until the start command has returned.
  ASSERT_EQ(::dup2(file, high), high);
  ASSERT_EQ(Kebri(Tune("tune.mid", "Tune") + " --out=log:" + Log("a.log")).status, 0);
  ::close(high);
  ::close(file);
  const std::string folder = "/proc/" + std::to_string(Owner().pid) + "/fd";
  int open = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // With an error code, a descriptor that closes during the walk yields an empty path instead of
    // an exception.
    std::error_code error;
    EXPECT_NE(std::filesystem::read_symlink(entry.path(), error).string(), marker) << entry.path();
    ++open;
  }
  EXPECT_GE(open, 3) << "the standard three, on /dev/null";
}

// FluidSynth and what it brings load only for an output of the synthesizer.
TEST_F(KebriTest, TheSynthesizersLibrariesLoadOnlyForTheSynthesizer) {
  // Looks up the owner at each call, so after the second start below it reads the maps of the new
  // player, not of the one replaced.
  const auto maps = [this] { return Read("/proc/" + std::to_string(Owner().pid) + "/maps"); };
  ASSERT_EQ(Kebri(Tune("tune.mid", "Tune") + " --out=log:" + Log("a.log")).status, 0);
  EXPECT_EQ(maps().find("libfluidsynth"), std::string::npos);
  EXPECT_EQ(maps().find("libtavlo-synth"), std::string::npos);
  if (!std::filesystem::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2"))
    GTEST_SKIP() << "no SoundFont installed";
  const std::string wav = Log("tune.wav");
  const KebriRun run = Kebri(Tune("tune.mid", "Tune") + " --out=wav:" + wav +
                             ":/usr/share/sounds/sf2/FluidR3_GM.sf2");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(maps().find("libtavlo-synth"), std::string::npos);
  EXPECT_NE(maps().find("libfluidsynth"), std::string::npos);
  // It renders: the file grows past its header as the notes play.
  for (int i = 0; i < 300 && std::filesystem::file_size(wav) <= 44; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above lasts at most three seconds. file_size throws for a missing file, so the player
  // must have created the WAV by the time its start command returned.
  EXPECT_GT(std::filesystem::file_size(wav), 44u);
}

TEST_F(KebriTest, AKilledPlayersSegmentIsNoPlayer) {
  ASSERT_EQ(Kebri(Tune("tune.mid", "Tune") + " --out=log:" + Log("a.log")).status, 0);
  midi::PlayerLink link;
  // This link is attached before the kill, so it later meets a player that died under it, while
  // the fresh link below meets only the leftover segment.
  link.Detect();
  ASSERT_TRUE(link.Resident());
  const host::ProcessIdentity owner = Owner();
  ASSERT_EQ(::kill(owner.pid, SIGKILL), 0);
  // Signal delivery is asynchronous, so this waits up to a second for the process to disappear
  // before the timed checks begin.
  for (int i = 0; i < 200 && host::ProcessIdentity::Of(owner.pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_NE(PlayerSegment::OpenExisting(segment_), nullptr) << "the segment stays behind";

  auto start = Clock::now();
  EXPECT_FALSE(link.CallPlayer(0x1000, 0));
  // The limit shows that a dead owner is noticed, rather than a call waiting for an answer that
  // can't come.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_FALSE(link.Resident());
  midi::PlayerLink fresh;
  start = Clock::now();
  fresh.Detect();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_FALSE(fresh.Resident());
  // A new kebri starts over what is left.
  EXPECT_EQ(Kebri(Tune("tune.mid", "Tune") + " --out=log:" + Log("b.log")).status, 0);
  // The link that found no player a moment ago must be able to detect again.
  fresh.Detect();
  EXPECT_TRUE(fresh.Resident());
}

// What the editor's monitor reads without a call: bar and tempo as the song
// plays (a bar of a second at 240, four of them), volume and pause as the
// commands set them.
TEST_F(KebriTest, ThePlayerKeepsBarTempoVolumeAndPauseInItsSegment) {
  // 7680 ticks are 16 quarters, or four bars; at 250000 microseconds a quarter that is four
  // seconds. The single long note serves to give the song its length.
  const std::string song =
      Write("bars.mid", SongFile(1, 480,
                                 {Track({{0, Name("Bars")}, {0, Tempo(250000)}}),
                                  Track({{0, {0x90, 0x3C, 0x64}}, {7680, {0x80, 0x3C, 0x00}}})}));
  ASSERT_EQ(Kebri(song + " --out=log:" + Log("a.log")).status, 0);
  const auto segment = PlayerSegment::OpenExisting(segment_);
  ASSERT_NE(segment, nullptr);
  const host::PlayerState state(*segment);
  // Polls for up to five seconds. A read that yields no values counts as a failed try; on timeout
  // the last values, or zeros, are returned so that the expectations below report them.
  const auto waitFor = [&](auto condition) {
    for (int i = 0; i < 500; ++i) {
      if (const auto values = state.Read(); values && condition(*values)) return *values;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return state.Read().value_or(host::PlayerState::Values{0, 0, 0, false});
  };
  // Waiting for bar 2 proves that the bar advances with the song and isn't just a starting value.
  const auto playing = waitFor([](const auto& v) { return v.bar >= 2; });
  EXPECT_GE(playing.bar, 2);
  EXPECT_EQ(playing.tempo, 240);
  EXPECT_EQ(playing.volume, 100);
  EXPECT_FALSE(playing.paused);
  // The commands' answers come after the change is in the segment.
  ASSERT_EQ(Kebri("--volume 40").status, 0);
  EXPECT_EQ(state.Read()->volume, 40);
  ASSERT_EQ(Kebri("--pause").status, 0);
  const auto paused = state.Read();
  ASSERT_TRUE(paused);
  EXPECT_TRUE(paused->paused);
  // Longer than the one-second bar, so a song still running would have moved on, and far too short
  // for it to loop back to the same bar.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(state.Read()->bar, paused->bar) << "a paused song stays in its bar";
  ASSERT_EQ(Kebri("--continue").status, 0);
  EXPECT_FALSE(state.Read()->paused);
}

TEST_F(KebriTest, CommandsAnswerWhatTheUserAsked) {
  EXPECT_EQ(Kebri("--pause").output, "kebri: no player is running\n");
  // No player runs yet, so these bad arguments must be refused with status 2 on their own account.
  // 101 is the first value past the top of the volume range.
  EXPECT_EQ(Kebri("--volume 101").status, 2);
  EXPECT_EQ(Kebri("--bogus").status, 2);
  EXPECT_EQ(Kebri("").status, 2);  // the usage
  // In turn: a bar below the first, no number, a sign without digits, text after the number, and
  // no value at all.
  for (const char* bad : {"--bar 0", "--bar x", "--bar +", "--bar=-3x", "--bar"})
    EXPECT_EQ(Kebri(bad).status, 2) << bad;
  ASSERT_EQ(Kebri(Tune("tune.mid", "Tune") + " --out=log:" + Log("a.log")).status, 0);
  EXPECT_EQ(Kebri("--volume 30").status, 0);
  EXPECT_EQ(Kebri("--pause").status, 0);
  // One status text has to show both changes, so pausing must not disturb the volume set before
  // it.
  const std::string status = Kebri("--status").output;
  EXPECT_NE(status.find("volume: 30%\n"), std::string::npos) << status;
  EXPECT_NE(status.find("state:  paused\n"), std::string::npos) << status;
  // A song of one bar: every seek lands on it.
  EXPECT_EQ(Kebri("--bar +3").output, "bar:    1\n");
  EXPECT_EQ(Kebri("--bar=-2").output, "bar:    1\n");
  EXPECT_EQ(Kebri("--unlock-all").status, 0);
  EXPECT_EQ(Kebri("--status").output.find("locked:"), std::string::npos);
}

}  // namespace
}  // namespace tavlo::player
