// The editor beside kebri, both as real processes: kebri plays a song the
// test writes to a log output, the editor runs headless on the real clock
// with a key script.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/RunTavlo.h"
#include "files/GsdFile.h"
#include "gs/Exclusive.h"
#include "host/PlayerSegment.h"
#include "midi/MessageText.h"
#include "params/ModelSetUp.h"
#include "player/RcpBytes.h"
#include "player/SongBytes.h"

namespace tavlo {
namespace {

using namespace player::testing;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class EditorBesidePlayerTest : public ::testing::Test {
 protected:
  EditorBesidePlayerTest() { ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1); }
  ~EditorBesidePlayerTest() override {
    Kebri("--stop");
    host::PlayerSegment::Remove(segment_);
    ::unlink(host::PlayerSegment::LockPathOf(segment_).c_str());
  }

  std::string Path(const std::string& name) const { return (songs_ / name).string(); }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static std::string Kebri(const std::string& arguments, int* status = nullptr) {
    FILE* pipe = ::popen((std::string(KEBRI_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
    std::string output;
    if (!pipe) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int result = ::pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
  }
  // kebri plays the song to kebri.log.
  void Play(const std::string& song) {
    int status = -1;
    const std::string output = Kebri(song + " --out=log:" + Path("kebri.log"), &status);
    ASSERT_EQ(status, 0) << output;
  }
  // Bars of 4/4 at 240 bpm (a second each) that set channel 3's volume to 85
  // and play two notes on channel 1, the second lasting all but the first
  // bar; then it loops. A test that must not meet the loop (which pauses
  // the song) plays the long one.
  static constexpr uint32_t kLong = 30;
  std::string Song(uint32_t bars = kLong) const {
    return Write("song.mid", SongFile(0, 480,
                                      {Track({{0, Name("Loop Song")},
                                              {0, Tempo(250000)},
                                              {0, {0xB2, 0x07, 85}},
                                              {0, {0x90, 0x3C, 0x64}},
                                              {1920, {0x80, 0x3C, 0x00}},
                                              {0, {0x90, 0x3E, 0x64}},
                                              {1920 * (bars - 1), {0x80, 0x3E, 0x00}}})}));
  }
  testing::RunResult Editor(const std::string& keys, std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {"--real-time", "--mpu=log:mpu.log", "--keys=" + keys};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return testing::RunTavlo(arguments);
  }

  // The editor beside kebri playing a sequencer song whose header names
  // SOUNDS.GSD: its title shows, and that file is loaded, not song.gsd beside
  // the song.
  void ExpectTitleAndHeaderGsd(player::RcpLayout layout, const std::string& songName,
                               const std::string& title) {
    params::ParameterModel model;
    midi::MessageTemplates templates;
    params::InitParameterModel(model, templates);
    model.Value(params::Row::BendRange, 1) = 9;
    std::string gsd = files::NewGsdFile(model);
    files::WriteGsdFields(model, gsd);
    Write("SOUNDS.gsd", Bytes(gsd.begin(), gsd.end()));
    model.Value(params::Row::BendRange, 1) = 3;
    files::WriteGsdFields(model, gsd);
    Write("song.gsd", Bytes(gsd.begin(), gsd.end()));

    RcpHeader header;
    header.title = title;
    header.gsd = "SOUNDS.GSD";
    RcpTrack track;
    for (int i = 0; i < 20; ++i) track.events.push_back(Note(60, 240, 200, 100));
    const RcpBytes song = RcpFile(layout, header, {track});
    Play(Write(songName, Bytes(song.begin(), song.end())));

    const testing::RunResult editor = Editor("WAIT:1000");
    ASSERT_EQ(editor.status, 0) << editor.stderrText;
    EXPECT_EQ(editor.screen.Text(1).substr(0, 7 + title.size()), " BGM : " + title);
    EXPECT_EQ(editor.screen.Text(9).substr(67, 3), "  9");
    EXPECT_EQ(editor.ReadFile("mpu.log"), "");
  }

  std::string segment_ = "/tavlo-test-beside-" + std::to_string(::getpid());
  testing::TemporaryDirectory songs_{std::filesystem::temp_directory_path() /
                                     ("tavlo-songs-" + std::to_string(::getpid()))};
};

TEST_F(EditorBesidePlayerTest, StartsOnPart2WithThePlayerLineAndSendsThroughIt) {
  Play(Song());
  const testing::RunResult editor = Editor("WAIT:1000 ROLLUP WAIT:500");
  ASSERT_EQ(editor.status, 0) << editor.stderrText;
  const testing::TextScreen& screen = editor.screen;
  EXPECT_EQ(screen.Text(1).substr(0, 16), " BGM : Loop Song");
  EXPECT_EQ(screen.Text(6).substr(52, 26), "on KEBRI Ver  4 . 0 a  /I1");
  EXPECT_NE(screen.Text(8).find("PC#     Vol"), std::string::npos) << "the Part2 screen";
  // Part 3 receives channel 3: its volume cell shows what the song set.
  EXPECT_EQ(screen.Text(11).substr(27, 3), " 85");
  // The edit went out through the player, as a whole message of its own,
  // and the editor sent nothing itself (no GS reset either).
  EXPECT_EQ(editor.ReadFile("mpu.log"), "");
  const std::string log = Read(Path("kebri.log"));
  EXPECT_NE(log.find("\nC0 01\n"), std::string::npos) << log;
  // The edited program went into the player's table too (channel 1 of port
  // A in the two-port layout), so its monitor does not report the old one.
  const auto segment = host::PlayerSegment::OpenExisting(segment_);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->Byte(host::PlayerSegment::kControllerTableOffset).load(), 1);
  EXPECT_EQ(screen.Text(9).substr(19, 3), "  2");
}

TEST_F(EditorBesidePlayerTest, TheSongsGsdFileIsLoadedQuietly) {
  // song.gsd beside song.mid: the start-up values but for the bend ranges
  // of parts 1 and 2 (the one column the song's controllers do not follow)
  // and part 1's program.
  params::ParameterModel model;
  midi::MessageTemplates templates;
  params::InitParameterModel(model, templates);
  model.Value(params::Row::BendRange, 1) = 7;
  model.Value(params::Row::BendRange, 2) = 12;
  model.Value(params::Row::Program, 1) = 5;
  std::string gsd = files::NewGsdFile(model);
  files::WriteGsdFields(model, gsd);
  Write("song.gsd", Bytes(gsd.begin(), gsd.end()));
  Play(Song());

  const testing::RunResult editor = Editor("WAIT:1000");
  ASSERT_EQ(editor.status, 0) << editor.stderrText;
  EXPECT_EQ(editor.screen.Text(9).substr(67, 3), "  7");
  EXPECT_EQ(editor.screen.Text(10).substr(67, 3), " 12");
  // Nothing was sent, neither through the player nor by the editor.
  EXPECT_EQ(editor.ReadFile("mpu.log"), "");
  const std::string log = Read(Path("kebri.log"));
  EXPECT_EQ(log.find("C0 05"), std::string::npos) << log;
  EXPECT_EQ(log.find("06 07"), std::string::npos) << log;  // no bend range RPN
}

TEST_F(EditorBesidePlayerTest, AnRcpSongGivesItsTitleAndTheGsdFileItsHeaderNames) {
  ExpectTitleAndHeaderGsd(player::RcpLayout::Rcp, "song.rcp", "Sequencer Tune");
}

TEST_F(EditorBesidePlayerTest, AG36SongGivesTheGsdFileItsHeaderNamesForPortA) {
  ExpectTitleAndHeaderGsd(player::RcpLayout::G36, "song.g36", "Later Layout");
}

TEST_F(EditorBesidePlayerTest, EscFadesOutAndPausesAndEscContinues) {
  Play(Song());
  const testing::RunResult paused = Editor("WAIT:300 ESC WAIT:300");
  ASSERT_EQ(paused.status, 0) << paused.stderrText;
  EXPECT_EQ(paused.screen.Text(1).substr(73, 5), "pause");
  EXPECT_NE(Kebri("--status").find("state:  paused"), std::string::npos);
  // The fade's volume steps reached the player: channel 3's volume of 85
  // went out scaled down step by step (100, 93, ... percent). A loaded
  // machine may let the player take two steps as one, so count them.
  const std::string log = Read(Path("kebri.log"));
  std::set<int> levels;
  for (size_t at = log.find("B2 07 "); at != std::string::npos; at = log.find("B2 07 ", at + 1))
    levels.insert(std::stoi(log.substr(at + 6, 2), nullptr, 16));
  EXPECT_GE(std::count_if(levels.begin(), levels.end(), [](int v) { return v > 0 && v < 85; }), 5)
      << log;
  EXPECT_NE(Kebri("--status").find("volume: 100%"), std::string::npos) << "the old volume back";

  // An editor started later takes the song as running (as it always did), so
  // its first ESC pauses once more and its second continues.
  const testing::RunResult continued = Editor("WAIT:200 ESC WAIT:200 ESC WAIT:200");
  ASSERT_EQ(continued.status, 0) << continued.stderrText;
  EXPECT_NE(Kebri("--status").find("state:  playing"), std::string::npos);
  EXPECT_EQ(continued.screen.Text(1).substr(73, 5), "     ");
}

TEST_F(EditorBesidePlayerTest, TheSongBackAtBarOnePausesAndWithEEndsWithStatusOne) {
  Play(Song(2));
  const auto start = Clock::now();
  const testing::RunResult editor = Editor("WAIT:15000", {"/E"});
  EXPECT_EQ(editor.status, 1) << editor.stderrText;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(12)) << "it ended at the loop";
  EXPECT_EQ(editor.screen.Text(1), std::string(80, ' ')) << "the screen was cleared";
  EXPECT_NE(Kebri("--status").find("state:  paused"), std::string::npos);
}

TEST_F(EditorBesidePlayerTest, AKilledPlayerLeavesTheEditorWorking) {
  Play(Song());
  const auto segment = host::PlayerSegment::OpenExisting(segment_);
  ASSERT_NE(segment, nullptr);
  const pid_t player = segment->Owner().pid;
  // The player dies once the editor's first edit has gone through it.
  std::thread killer([&] {
    for (int i = 0; i < 1000; ++i) {
      if (Read(Path("kebri.log")).find("\nC0 01\n") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(player, SIGKILL);
  });
  const auto start = Clock::now();
  const testing::RunResult editor =
      Editor("WAIT:300 ROLLUP WAIT:3000 ROLLUP WAIT:100 ESC RIGHT ROLLUP WAIT:100");
  killer.join();
  EXPECT_EQ(editor.status, 0) << editor.stderrText;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(12)) << "it never hangs";
  // Its later messages are dropped, and row 25 says why.
  EXPECT_EQ(editor.screen.Text(25).substr(1, 39), "KEBRI has ended: messages are not sent.");
  EXPECT_EQ(editor.ReadFile("mpu.log"), "");
  EXPECT_EQ(Read(Path("kebri.log")).find("C0 02"), std::string::npos) << Read(Path("kebri.log"));
}

// What the editor finds at its start is shown at once, even when the song
// never changes it again.
TEST_F(EditorBesidePlayerTest, APlayerAtZeroPercentShowsAsZero) {
  Play(Song());
  Kebri("--volume 0");
  const testing::RunResult editor = Editor("WAIT:1000 F2 WAIT:300");
  ASSERT_EQ(editor.status, 0) << editor.stderrText;
  EXPECT_EQ(editor.screen.Text(2).substr(17, 3), "  0");
}

TEST_F(EditorBesidePlayerTest, WithW0TheActivityColoursShowAtStartUp) {
  Play(Song());
  // "/W:0": the level of part 1's note (velocity 100) stays loud.
  const testing::RunResult editor = Editor("WAIT:1000", {"/W:0"});
  ASSERT_EQ(editor.status, 0) << editor.stderrText;
  EXPECT_EQ(editor.screen.Attributes(9, 2, 2), "GG");   // loud: reverse yellow
  EXPECT_EQ(editor.screen.Attributes(10, 2, 2), "33");  // part 2: silent
}

// Map1 lists the notes of part 10, and marks the one the song plays there.
TEST_F(EditorBesidePlayerTest, Map1MarksTheNotePartTenPlays) {
  Play(Write(
      "drums.mid",
      SongFile(
          0, 480,
          {Track({{0, Tempo(250000)}, {0, {0x99, 36, 100}}, {1920 * kLong, {0x89, 36, 0}}})})));
  // "/W:0": the note stays as the player wrote it, however fast the passes.
  const testing::RunResult editor = Editor("WAIT:1000 S-F1 WAIT:1000", {"/W:0"});
  ASSERT_EQ(editor.status, 0) << editor.stderrText;
  ASSERT_EQ(editor.screen.Text(17).substr(14, 2), "36");
  EXPECT_EQ(editor.screen.Attributes(17, 15, 2), "GG");
  EXPECT_EQ(editor.screen.Attributes(16, 15, 2), "77");
}

// HELP's document viewer gets the song's document as one argument, and no
// shell reads it: the user's shell (here one that quotes its own way) is not
// asked at all.
TEST_F(EditorBesidePlayerTest, TheViewerShowsTheSongsDocumentWhateverItsName) {
  const std::string name = "x';touch PWNED;#";
  fs::copy_file(Song(), Path(name + ".mid"));
  std::ofstream(Path(name + ".doc")) << "the song's notes\n";
  const std::string shell = Path("fish");
  std::ofstream(shell) << "#!/bin/sh\ntouch " << Path("SHELL-RAN") << "\n";
  fs::permissions(shell, fs::perms::owner_all);
  // The test's own command line quotes the name for /bin/sh.
  int status = -1;
  const std::string output = Kebri("'" + songs_.Path().string() + "/x'\\'';touch PWNED;#.mid'" +
                                       " --out=log:" + Path("kebri.log"),
                                   &status);
  ASSERT_EQ(status, 0) << output;

  std::ifstream shipped(fs::path(TAVLO_SOURCE_DIR) / "data" / "tavlo.ini", std::ios::binary);
  std::string ini{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
  ini.replace(ini.find("Editor=less"), 11, "Editor=sh -c 'printf \"[%s]\" \"$1\"; read x' view");
  const testing::RunResult editor = testing::RunTavlo(
      {"--real-time", "--mpu=log:mpu.log", "--keys=WAIT:1000 HELP h RET WAIT:500"},
      {{"SHELL", shell}}, false, ini);
  ASSERT_EQ(editor.status, 0) << editor.stderrText;
  EXPECT_EQ(editor.screen.Text(1).substr(0, Path(name + ".doc").size() + 2),
            "[" + Path(name + ".doc") + "]");
  EXPECT_FALSE(fs::exists(editor.directory / "PWNED"));
  EXPECT_FALSE(fs::exists(Path("SHELL-RAN")));
}

// A song that sets its effects, part 1's cutoff, part 2's level, the
// master volume and a drum level by exclusive a second and a half in: the
// editor shows what the module holds, and a save writes it.
TEST_F(EditorBesidePlayerTest, TheSongsExclusivesShowAndASaveWritesThem) {
  namespace address = gs::address;
  const auto set = [](gs::Address at, uint8_t value) {
    return Exclusive(gs::DataSet(gs::Model::Gs, at, Bytes{value}));
  };
  const auto play = [&] {
    Play(Write("exclusive.mid", SongFile(0, 480,
                                         {Track({{0, Name("Exclusive Song")},
                                                 {0, Tempo(250000)},
                                                 {0, {0x90, 0x3C, 0x64}},
                                                 {2880, set(address::kReverbMacro, 0)},  // Room 1
                                                 {0, set(address::kChorusMacro, 4)},
                                                 {0, set(address::PartValue(0, 0x32), 32)},
                                                 {0, set(address::PartValue(1, 0x19), 48)},
                                                 {0, set(address::kMasterVolume, 96)},
                                                 {0, set(address::Drum(0, 2, 38), 20)},
                                                 {1920 * kLong, {0x80, 0x3C, 0x00}}})})));
  };
  play();
  // The first editor runs while the song sets them; the others start later.
  const testing::RunResult all = Editor("F2 WAIT:1900");
  ASSERT_EQ(all.status, 0) << all.stderrText;
  EXPECT_EQ(all.screen.Text(4).substr(2, 9), "00:Room 1");
  EXPECT_EQ(all.screen.Text(4).substr(31, 11), "04:Feedback");
  EXPECT_EQ(all.screen.Text(2).substr(17, 3), " 96");
  const testing::RunResult part1 = Editor("F3 WAIT:300");
  EXPECT_EQ(part1.screen.Text(9).substr(35, 3), " 32") << "part 1's cutoff";
  const testing::RunResult part2 = Editor("WAIT:300");
  EXPECT_EQ(part2.screen.Text(10).substr(27, 3), " 48") << "part 2's level";
  // Again, with Map1 open as the song sets note 38's level.
  play();
  const testing::RunResult map1 = Editor("S-F1 WAIT:1900");
  EXPECT_NE(map1.screen.Text(19).find("38 Snare Drum 1     20"), std::string::npos)
      << map1.screen.Text(19);

  const testing::RunResult save =
      Editor("WAIT:300 F6 BS BS BS BS BS BS BS BS BS \"held\" RET WAIT:100");
  ASSERT_EQ(save.status, 0) << save.stderrText;
  // Beside the song.
  const std::string saved = Read(Path("held.set"));
  ASSERT_EQ(saved.size(), 769u);
  EXPECT_EQ(static_cast<int>(saved[74]), 0);                  // reverb macro
  EXPECT_EQ(static_cast<int>(saved[74 + 5]), 4);              // chorus macro
  EXPECT_EQ(static_cast<int>(saved[74 + 10]), 96);            // master volume
  EXPECT_EQ(static_cast<int>(saved[105 + 16 * 4]), 32);       // part 1 cutoff
  EXPECT_EQ(static_cast<int>(saved[105 + 16 * 13 + 1]), 48);  // part 2 level
}

// XFER+f.1 on part 3's volume: the song's later controller 7 on channel 3
// and its exclusive at 40 13 19 never reach the module, its other messages
// do, an exclusive with other values goes out without the level; the lock
// holds after the editor ends, kebri --status lists it, and the same key
// frees it.
TEST_F(EditorBesidePlayerTest, ALockedVolumeHoldsAgainstTheSong) {
  namespace address = gs::address;
  // A message as the log output writes it.
  const auto hex = [](const Bytes& bytes) {
    std::string text;
    char byte[4];
    for (uint8_t b : bytes) {
      std::snprintf(byte, sizeof byte, "%02X ", b);
      text += byte;
    }
    text.pop_back();
    return text;
  };
  const Bytes level = gs::DataSet(gs::Model::Gs, address::PartValue(2, 0x19), Bytes{0x30});
  const Bytes four =
      gs::DataSet(gs::Model::Gs, address::PartValue(2, 0x19), Bytes{0x31, 0x40, 0x41, 0x1E});
  Play(Write("lock.mid", SongFile(0, 480,
                                  {Track({{0, Name("Lock Song")},
                                          {0, Tempo(250000)},
                                          {0, {0xB2, 0x07, 0x64}},
                                          {0, {0x90, 0x3C, 0x64}},
                                          {3840, {0xB2, 0x07, 0x70}},
                                          {0, Exclusive(level)},
                                          {0, Exclusive(four)},
                                          {0, {0xB0, 0x07, 0x55}},
                                          {3840, {0xB2, 0x07, 0x71}},
                                          {1920 * kLong, {0x80, 0x3C, 0x00}}})})));
  const auto started = Clock::now();
  // Part 3, the volume row of Part2.
  // Row 25 says so while XFER is held.
  const testing::RunResult lock = Editor("WAIT:200 DOWN DOWN RIGHT +XFER F1 WAIT:100");
  ASSERT_EQ(lock.status, 0) << lock.stderrText;
  EXPECT_EQ(lock.screen.Text(11).substr(27, 4), "100*");
  EXPECT_NE(lock.screen.Text(25).find("Lock: Part 3"), std::string::npos) << lock.screen.Text(25);
  const std::string status = Kebri("--status");
  EXPECT_NE(status.find("locked: A 40 13 19 = 100"), std::string::npos) << status;
  EXPECT_NE(status.find("locked: A channel 3 controller 7 = 100"), std::string::npos) << status;

  std::this_thread::sleep_until(started + std::chrono::milliseconds(2600));
  const std::string locked = Read(Path("kebri.log"));
  EXPECT_EQ(locked.find("B2 07 70"), std::string::npos) << locked;
  EXPECT_EQ(locked.find(hex(level)), std::string::npos) << locked;
  EXPECT_NE(locked.find("B0 07 55"), std::string::npos) << locked;
  const Bytes rest =
      gs::DataSet(gs::Model::Gs, address::PartValue(2, 0x1A), Bytes{0x40, 0x41, 0x1E});
  EXPECT_NE(locked.find(hex(rest)), std::string::npos) << locked;

  const testing::RunResult unlock = Editor("WAIT:200 DOWN DOWN RIGHT +XFER F1 -XFER WAIT:100");
  EXPECT_EQ(unlock.screen.Text(11).substr(27, 4), "100 ");
  EXPECT_EQ(Kebri("--status").find("locked:"), std::string::npos);
  std::this_thread::sleep_until(started + std::chrono::milliseconds(4600));
  EXPECT_NE(Read(Path("kebri.log")).find("B2 07 71"), std::string::npos);
}

}  // namespace
}  // namespace tavlo
