// kebri as a real second process playing the PC-98 sequencer's songs to
// log files, with a segment name of each test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "KebriProcess.h"
#include "host/PlayerSegment.h"
#include "midi/PlayerLink.h"
#include "player/RcpBytes.h"

namespace tavlo::player {
namespace {

using namespace testing;
using host::PlayerSegment;

// Gives each test a directory for songs and logs and a segment name passed on through the
// environment. A test writes a song with Write, starts it with Kebri and follows the growing logs
// with FirstLines. The tests of one process share the segment name, so the destructor has to leave
// no player, segment or lock file to the next one.
class KebriRcpTest : public ::testing::Test {
 protected:
  KebriRcpTest() {
    ::setenv("KEBRI_SEGMENT", segment_.c_str(), 1);
    std::system(("mkdir -p " + directory_).c_str());
  }
  ~KebriRcpTest() override {
    // The player is stopped first, since it may still be using the segment and writing its logs in
    // the directory.
    Kebri("--stop");
    PlayerSegment::Remove(segment_);
    ::unlink(PlayerSegment::LockPathOf(segment_).c_str());
    std::system(("rm -rf " + directory_).c_str());
  }

  std::string Write(const std::string& name, const RcpBytes& bytes) const {
    const std::string path = directory_ + "/" + name;
    WriteBytes(path, bytes);
    return path;
  }
  // Standard output and error arrive merged in the run's output.
  static KebriRun Kebri(const std::string& arguments) { return RunKebri(arguments); }
  // The first count lines of a log that the player is writing.
  static std::vector<std::string> FirstLines(const std::string& path, size_t count) {
    std::vector<std::string> lines;
    // At most 500 tries 10 ms apart, so about five seconds. After that the lines found so far are
    // returned, and the caller's comparison shows what is missing.
    for (int i = 0; i < 500 && lines.size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Each try reads the file again from its beginning, so the lines of the previous try must
      // go.
      lines.clear();
      std::ifstream file(path);
      for (std::string line; lines.size() < count && std::getline(file, line);)
        lines.push_back(line);
    }
    return lines;
  }

  std::string segment_ = "/tavlo-test-kebri-rcp-" + std::to_string(::getpid());
  std::string directory_ = ::testing::TempDir() + "kebri-rcp-" + std::to_string(::getpid());
};

TEST_F(KebriRcpTest, EachFormatPlaysItsMessagesOnBothPorts) {
  const std::vector<std::string> portA{
      "F0 41 10 42 12 40 00 7F 00 41 F7",
      "F0 41 10 42 12 40 1F 15 02 0A F7",
      "F0 41 10 42 12 40 11 01 64 4A F7",
      "F0 41 10 42 12 40 01 30 04 0B F7",
      "B1 00 08",
      "C1 10",
      "C1 05",
      "B1 07 64",
      "D1 40",
      "A1 3C 20",
      "E1 00 40",
      "91 3C 64",
      "81 3C 00",
      "91 3E 50",
      "81 3E 00",
  };
  const std::vector<std::string> portB{"91 40 7F", "81 40 00"};
  // Two layouts serve four file extensions, and the upper-case name covers extensions in capitals.
  const struct {
    const char* name;
    RcpLayout layout;
  } formats[] = {{"song.rcp", RcpLayout::Rcp},
                 {"song.r36", RcpLayout::Rcp},
                 {"song.g36", RcpLayout::G36},
                 {"SONG.G18", RcpLayout::G36}};
  for (const auto& format : formats) {
    const RcpSong song = EveryCommandSong(format.layout);
    const std::string path = Write(format.name, RcpFile(format.layout, song.header, song.tracks));
    const std::string a = directory_ + "/a.log", b = directory_ + "/b.log";
    // The command returns while the song plays on in the background, which is why the logs are
    // polled below and --status can still find the title.
    const KebriRun run = Kebri(path + " --out=log:" + a + " --out-b=log:" + b);
    ASSERT_EQ(run.status, 0) << format.name << run.output;
    EXPECT_EQ(FirstLines(a, portA.size()), portA) << format.name;
    EXPECT_EQ(FirstLines(b, portB.size()), portB) << format.name;
    EXPECT_NE(Kebri("--status").output.find("title:  Every Command\n"), std::string::npos);
    // Stops this round's player, so that the next format starts with none running.
    EXPECT_EQ(Kebri("--stop").status, 0);
  }
}

TEST_F(KebriRcpTest, TheSegmentCarriesTheSongsTitleAndPath) {
  RcpSong song = EveryCommandSong(RcpLayout::Rcp);
  song.header.title = "\x83\x65\x83\x58\x83\x67 Song";  // Japanese text as the sequencer keeps it
  // The test writes no file of this name, and the song must start with status 0 all the same.
  song.header.gsd = "SOUNDS.GSD";
  const std::string path = Write("SONG.RCP", RcpFile(RcpLayout::Rcp, song.header, song.tracks));
  ASSERT_EQ(Kebri(path + " --out=log:" + directory_ + "/a.log").status, 0);
  midi::PlayerLink link;
  link.Detect();
  ASSERT_TRUE(link.Resident());
  const auto title = link.CallPlayer(0x0400, 0);
  ASSERT_TRUE(title);
  // The title is 6 + 5 = 11 bytes, so 55 spaces fill the field of 66. The segment keeps the song's
  // own bytes; only the --status output below is expected in UTF-8.
  EXPECT_EQ(link.ReadBytes(*title, 66), song.header.title + std::string(66 - 11, ' '));
  const auto songPath = link.CallPlayer(0x0500, 0);
  ASSERT_TRUE(songPath);
  // Up to 4096 bytes are asked for, but the result must be the path alone, with nothing after it.
  EXPECT_EQ(link.ReadBytes(*songPath, 4096, true), path);
  EXPECT_NE(Kebri("--status").output.find("title:  \u30C6\u30B9\u30C8 Song\n"), std::string::npos);
}

TEST_F(KebriRcpTest, ADamagedSongGivesOneLineAndStatusOne) {
  const RcpBytes good =
      RcpFile(RcpLayout::Rcp, {}, {RcpTrack{0, 0, 0, 0, 0, {Note(0x3C, 10, 5, 1)}}});
  RcpBytes pastEnd = good;
  // Changes the first track's length, so that it reaches beyond the few bytes the track really
  // has.
  pastEnd[0x586] = 0xFF;
  // The loop is opened by F9 and no command closes it.
  const RcpBytes loop =
      RcpFile(RcpLayout::Rcp, {}, {RcpTrack{0, 0, 0, 0, 0, {Command(0xF9), Note(0x3C, 1, 1, 1)}}});
  // The track's only command repeats measure 0, the very measure it stands in.
  const RcpBytes self =
      RcpFile(RcpLayout::G36, {}, {RcpTrack{0, 0, 0, 0, 0, {Repeat(RcpLayout::G36, 0)}}});
  // The format named in each line follows the file's extension: past.r36 and loop.rcp are built in
  // the same layout, yet one is called R36 and the other RCP.
  const struct {
    const char* name;
    RcpBytes bytes;
    const char* line;
  } cases[] = {
      {"cut.rcp", RcpBytes(good.begin(), good.begin() + 0x100),
       "not an RCP song (a header cut short)"},
      {"past.r36", pastEnd, "not an R36 song (track 1: a length past the end of the file)"},
      {"loop.rcp", loop, "not an RCP song (track 1: a loop without end)"},
      {"self.g36", self, "not a G36 song (track 1: a measure repeat that refers to itself)"},
      {"text.rcp", RcpBytes{'h', 'i'}, "not an RCP song (no header of the format)"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    const KebriRun run = Kebri(path + " --out=log:" + directory_ + "/a.log");
    EXPECT_EQ(run.status, 1) << c.name;
    // Compares the whole merged output, so a second line on either stream fails the test.
    EXPECT_EQ(run.output, "kebri: " + path + ": " + c.line + "\n");
  }
  // Every damaged song must be refused before a segment is created.
  EXPECT_EQ(PlayerSegment::OpenExisting(segment_), nullptr) << "no player was started";
}

}  // namespace
}  // namespace tavlo::player
