/*
 * Runs the real program with scripted keys and checks its file commands from both ends: the bytes
 * of the files written, and the screen and MIDI messages after a fresh run loads them. A setup
 * saved by one run is reached from another through a "../" path, since each run works in its own
 * directory. Further tests cover the display picture, the name dialog, the blinking cursor and a
 * save onto a full disk.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

namespace fs = std::filesystem;

// The dialog offers the base path ("<run directory>/TAVLO"): five BS leave
// the run directory, and the name typed after them is taken from there.
std::string TypeName(const std::string& name) { return "BS BS BS BS BS \"" + name + "\" RET"; }

// Gives an empty string for a file that can't be opened, so a lost file fails a comparison with
// its old contents.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at LF only, so a CR stays at the end of its line; a last line without LF still counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Whole exclusive messages with right checksums, one after another.
void ExpectExclusiveStream(const std::string& bytes) {
  // The sum starts at the sixth byte, the first of the address, and takes in the checksum itself,
  // so its low seven bits must be zero. For F0 41 10 42 12 40 11 30 41 3E F7 it is 64 + 17 + 48 +
  // 65 + 62 = 256, and 256 & 7F hex is 0.
  size_t at = 0, messages = 0;
  while (at < bytes.size()) {
    ASSERT_EQ(static_cast<uint8_t>(bytes[at]), 0xF0) << "offset " << at;
    const size_t end = bytes.find('\xF7', at);
    // Has to stop the walk here: npos + 1 wraps to 0, and the loop would start over for ever.
    ASSERT_NE(end, std::string::npos);
    int sum = 0;
    for (size_t i = at + 5; i < end; ++i) {
      EXPECT_LT(static_cast<uint8_t>(bytes[i]), 0x80);
      sum += static_cast<uint8_t>(bytes[i]);
    }
    EXPECT_EQ(sum & 0x7F, 0) << "message at " << at;
    at = end + 1;
    ++messages;
  }
  // An empty file would pass the loop without a single check.
  EXPECT_GT(messages, 10u);
}

// A run that changes the reverb macro, part 1's vibrato rate and program,
// then saves as "song".
RunResult SaveChangedSetup() {
  return RunTavlo(
      {"--mpu=log:mpu.log", "--keys", "ROLLUP F3 ROLLUP F4 ROLLUP F6 " + TypeName("song")});
}

TEST(FileCommands, SaveWritesTheSettingsTheListAndTheRawMessages) {
  const RunResult run = SaveChangedSetup();
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string set = run.ReadFile("song.set");
  ASSERT_EQ(set.size(), 769u);
  EXPECT_EQ(set.substr(0, 10), "TAVLOV1.20");
  // Each value is one ROLL UP away from where it started. The part values lie at 105 plus a
  // multiple of 16: the vibrato rate at 121, the program at 297.
  EXPECT_EQ(static_cast<int>(set[74]), 5);             // reverb macro
  EXPECT_EQ(static_cast<int>(set[105 + 16]), 65);      // part 1 vibrato rate
  EXPECT_EQ(static_cast<int>(set[105 + 16 * 12]), 1);  // part 1 program

  const std::string def = run.ReadFile("song.def");
  ASSERT_TRUE(def.ends_with("\r\n"));
  std::vector<std::string> lines = Lines(def);
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with('\r')) << line;
  // The CR must go before the whole-line comparisons below, which are written without it.
  for (std::string& line : lines) line.pop_back();
  for (const std::string heading :
       {" ; == display dot data ==", " ; == all mode data ==",
        " ; == Part1 mode data (exclusive) ==       (Part,Value)",
        " ; == Part2 mode data (control change) ==", " ; == partial reserve data ==",
        " ; == drum setup data (Level) ==", " ; == drum setup data (Panpot) ==",
        " ; == drum setup data (Reverb Depth) ==", " ; == drum setup data (Chorus Depth) ==",
        " ; == drum setup data (Pitch Coarse) =="})
    EXPECT_EQ(Count(lines, heading), 1) << heading;
  // The remark repeats the message in decimal: part 1, and 41 hex as 65.
  EXPECT_EQ(Count(lines, "@SEND F0 41 10 42 12 40 11 30 41 3E F7    ; ( 1 , 65) Vibrato rate"), 1);
  ExpectExclusiveStream(run.ReadFile("song.ex"));
}

TEST(FileCommands, AFreshRunLoadsTheSetupShowsItAndSendsWhatDiffers) {
  const RunResult saved = SaveChangedSetup();
  ASSERT_EQ(saved.status, 0) << saved.stderrText;
  const std::string name = "../" + saved.directory.Path().filename().string() + "/song";
  for (const std::string screen : {"F2", "F3", "F4"}) {
    const RunResult run =
        RunTavlo({"--mpu=log:mpu.log", "--keys", "F7 " + TypeName(name) + " " + screen});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    SCOPED_TRACE(screen);
    EXPECT_EQ(run.screen.Text(4).substr(0, 10), "  05:Plate");
    EXPECT_EQ(run.screen.Text(6).substr(0, 10), "  TIME  88");
    const std::string part1 = run.screen.Text(9);
    if (screen == "F3") {
      EXPECT_EQ(part1.substr(0, 14), "  1         65");
    } else if (screen == "F4") {
      // Programs count from 1 on the screen and from 0 elsewhere: the saved byte 1 shows as 2 and
      // goes out as C0 01.
      EXPECT_EQ(part1.substr(0, 22), "  1 Piano 2          2");
    }
    const std::vector<std::string> sent = Lines(run.ReadFile("mpu.log"));
    EXPECT_EQ(Count(sent, "F0 41 10 42 12 40 01 30 05 0A F7"), 1);
    EXPECT_EQ(Count(sent, "F0 41 10 42 12 40 11 30 41 3E F7"), 1);
    EXPECT_EQ(Count(sent, "C0 01"), 1);
    // Sent although the saving run never touched this channel.
    EXPECT_EQ(Count(sent, "F0 41 10 42 12 40 13 02 02 29 F7"), 1);  // part 3's channel
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& l) { return l.starts_with("B0 07"); }),
              0);  // volume at its default: not sent
  }
}

TEST(FileCommands, GsdSaveWritesANewFileAndKeepsASequencersBytes) {
  const TemporaryDirectory outsideDirectory = DirectoryForThisTest("tavlo-gsd");
  const fs::path& outside = outsideDirectory.Path();
  std::string foreign(2673, '\0');
  // Stepping by 13 makes neighbouring bytes differ, so contents moved by one byte would show up,
  // and the mask keeps each below 80 hex.
  for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = static_cast<char>((i * 13 + 5) & 0x7F);
  foreign.replace(14, 10, "GS CONTROL");
  std::ofstream(outside / "seq.gsd", std::ios::binary) << foreign;

  const std::string seq = "../" + outside.filename().string() + "/seq";
  // Three saves: a new song.gsd, then the foreign file, then that file again under the name
  // offered. The second needs only four BS because the dialog now offers "song".
  const RunResult run = RunTavlo({"--mpu=log:mpu.log", "--keys",
                                  "ROLLUP S-F6 " + TypeName("song") + " S-F6 BS BS BS BS \"" + seq +
                                      "\" RET WAIT:10 S-F6 RET"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string song = run.ReadFile("song.gsd");
  ASSERT_EQ(song.size(), 2673u);
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  EXPECT_EQ(song.substr(0, 28), std::string("COME ON TAVLO\0GS CONTROL 1.0", 28));
  EXPECT_EQ(song.substr(2666), std::string("\x8F\x14\x3F\x72\x00\x20\x40", 7));
  EXPECT_EQ(static_cast<uint8_t>(song[54 + 66]), 0x42);  // bend range 2

  // The offsets a save may change. Part blocks are 122 bytes long from offset 54, so the sixteenth
  // ends at 54 + 16 * 122 = 2006, where the last range begins. Bytes outside the set must keep the
  // foreign pattern.
  std::set<size_t> fields = {36, 39, 40, 41, 42, 43, 44, 46, 48, 49, 50, 52};
  for (size_t part = 0; part < 16; ++part)
    for (const size_t offset :
         {0, 1, 2, 25, 26, 27, 28, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 66, 121})
      fields.insert(54 + 122 * part + offset);
  for (size_t i = 2006; i < 2334; ++i) fields.insert(i);
  const std::string saved = ReadAll(outside / "seq.gsd");
  ASSERT_EQ(saved.size(), foreign.size());
  size_t changedOutside = 0;
  for (size_t i = 0; i < saved.size(); ++i)
    if (!fields.contains(i) && saved[i] != foreign[i]) ++changedOutside;
  EXPECT_EQ(changedOutside, 0u);
  // The pattern had 1D hex at offset 120, so this value can only come from the save.
  EXPECT_EQ(static_cast<uint8_t>(saved[54 + 66]), 0x42);

  // A fresh run reads it back.
  const RunResult load = RunTavlo({"--mpu=log:mpu.log", "--keys", "S-F7 " + TypeName(seq)});
  ASSERT_EQ(load.status, 0) << load.stderrText;
  EXPECT_EQ(load.screen.Text(4).substr(0, 10), "  05:Plate");
  EXPECT_EQ(Count(Lines(load.ReadFile("mpu.log")), "F0 41 10 42 12 40 01 30 05 0A F7"), 1);
}

TEST(FileCommands, TheDisplayScreenSendsThePictureAndWritesThePartFile) {
  const RunResult run = RunTavlo({"--mpu=log:mpu.log", "--keys", "F5 S F2"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  // Address and data add up to 17 + 64 * 32 = 2065, which leaves 17 modulo 128; the checksum is
  // 128 - 17 = 111, or 6F hex.
  std::string display = "F0 41 10 45 12 10 01 00";
  for (int i = 0; i < 64; ++i) display += " 20";
  EXPECT_EQ(Count(Lines(run.ReadFile("mpu.log")), display + " 6F F7"), 1);
  const std::string part = run.ReadFile("TAVLO.PRT");
  ASSERT_EQ(part.size(), 160u);
  EXPECT_EQ(part.substr(14, 2), "\x41\x10");
}

TEST(FileCommands, TheDialogChangesDirectoryRefusesDrivesAndCancels) {
  const RunResult parent = RunTavlo({"--keys", "F7 BS BS BS BS BS \"../\" RET"});
  // Twelve columns: "PATH = " takes seven, the temporary directory four and the slash one, which
  // fits a path such as /tmp.
  EXPECT_EQ(parent.screen.Text(12).substr(12, 12),
            "PATH = " + fs::temp_directory_path().string().substr(0, 4) + "/");

  const RunResult drive = RunTavlo({"--keys", "F6 BS BS BS BS BS \"a:b\" RET"});
  EXPECT_EQ(drive.screen.Text(25).substr(6, 46), "         **Err : Bad file name.               ");

  const RunResult cancel = RunTavlo({"--keys", "F6 ESC"});
  ASSERT_EQ(cancel.status, 0) << cancel.stderrText;
  EXPECT_EQ(cancel.screen.Text(7).substr(0, 8), " Part   ");  // back in Part1
  EXPECT_EQ(cancel.screen.Text(8).substr(0, 14), " Ch        rat");
  for (const auto& entry : fs::directory_iterator(cancel.directory.Path()))
    EXPECT_TRUE(entry.path().extension() != ".set" && entry.path().extension() != ".def")
        << entry.path();
}

// The colour of one pixel of a screenshot as 0xRRGGBB, -1 when unreadable.
long PixelOf(const fs::path& png, int x, int y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return -1;
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
  // Rows are packed at three bytes a pixel; x and y must lie inside the picture.
  const size_t at = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
  return (long{pixels[at]} << 16) | (long{pixels[at + 1]} << 8) | pixels[at + 2];
}

TEST(FileCommands, TheDisplayCursorBlinksOnTheSecondsTimerInVirtualTime) {
  // The outline of the top-left dot, in the panel at the top right.
  const auto cursorAfter = [](const std::string& waits) {
    const RunResult run = RunTavlo({"--screenshot", "shot.png", "--keys", "F5 " + waits});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    return PixelOf(run.directory / "shot.png", 420 + 45, 17 + 14);
  };
  const long first = cursorAfter("WAIT:500");
  // Keeps an unreadable screenshot from being compared as if it were a colour.
  EXPECT_NE(first, -1);
  EXPECT_NE(cursorAfter("WAIT:1500"), first);
  EXPECT_EQ(cursorAfter("WAIT:1500 WAIT:1500"), first);
}

// A small tmpfs, filled up, holding old files that a failed save must leave.
class FullDisk {
 public:
  FullDisk() : path_(fs::temp_directory_path() / ("tavlo-full-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted_) return;
    // The old files go in first, while there is still room for them.
    for (const char* name : {"song.set", "song.def", "song.ex", "song.gsd"})
      std::ofstream(path_ / name, std::ios::binary) << "old " << name;
    std::ofstream filler(path_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    // Writes until the stream fails; 256k holds at most 64 such blocks.
    while (filler.write(block.data(), block.size())) {
    }
  }
  ~FullDisk() {
    // Unmount first: the directory can't be removed while it is a mount point.
    if (mounted_) ::umount(path_.c_str());
    fs::remove_all(path_);
  }
  bool Mounted() const { return mounted_; }
  std::string Relative() const { return "../" + path_.filename().string() + "/song"; }
  std::string Old(const char* name) const { return ReadAll(path_ / name); }

 private:
  fs::path path_;
  bool mounted_ = false;
};

TEST(FileCommands, AFullDiskLeavesTheOldFilesAsTheyWere) {
  FullDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  struct Case {
    std::string keys;
    std::string error;
  };
  // Both cases use the same disk, so the first save must leave it full and the old files intact
  // for the second.
  const Case cases[] = {
      {"F6 " + TypeName(disk.Relative()), "         **Err : song.def: Disk full.         "},
      {"S-F6 " + TypeName(disk.Relative()), "         **Err : song.gsd: Disk full.         "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.Text(25).substr(6, 46), c.error);
    EXPECT_GE(run.screen.beeps, 1);
    for (const char* name : {"song.set", "song.def", "song.ex", "song.gsd"})
      EXPECT_EQ(disk.Old(name), std::string("old ") + name);
  }
}

}  // namespace
}  // namespace tavlo::testing
