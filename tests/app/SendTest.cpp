/*
 * Runs the real program on command-line options and scripted keys, then checks the MIDI messages,
 * sound and screen it leaves behind. The tests go through RunTavlo, which gives a run a fresh
 * directory, so a log or WAV file named by a relative path lands there and is read back from the
 * result. Messages are compared as hex text, one to a log line, and a screen through its dumped
 * text and attribute rows. The editing tests that count or order messages pass /N to keep the
 * start-up reset out of the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

// The lines of a log output that equal a message.
int CountLines(const std::string& log, const std::string& message) {
  std::istringstream in(log);
  std::string line;
  int n = 0;
  // Whole lines are compared, so a message that is merely part of a longer line does not count.
  while (std::getline(in, line))
    if (line == message) ++n;
  return n;
}

// The byte before F7 is the Roland checksum over address and data: 40 + 00 + 7F + 00 is BF hex, 3F
// modulo 80, and 80 - 3F gives 41. The device number, third byte, is outside the sum, so the /D+
// case with 11 there keeps the same 41.
const std::string kReset = "F0 41 10 42 12 40 00 7F 00 41 F7";

TEST(SendOnStartUp, GsResetIsSentOnceUnlessSwitchedOff) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    int count;
  };
  const Case cases[] = {
      {{}, kReset, 1},
      {{"/N"}, kReset, 0},
      {{"/D+"}, "F0 41 11 42 12 40 00 7F 00 41 F7", 1},
      {{"--keys", "F9"}, kReset, 3},  // Reset sends it, and so does the restart
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--mpu=log:mpu.log"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunTavlo(arguments);
    // The case's last argument labels a failure; the case without arguments shows the log option
    // instead.
    SCOPED_TRACE(arguments.back());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(CountLines(run.ReadFile("mpu.log"), c.message), c.count) << run.ReadFile("mpu.log");
  }
}

TEST(SendOnStartUp, HostSectionOfTheConfigurationChoosesOutputsTheCommandLineOverrides) {
  // RunTavlo writes this ahead of the shipped tavlo.ini. The mpu line has no rival on the command
  // line and must take effect, while the serial line must give way to --serial.
  const std::string host = "[host]\r\nmpu=log:ini.log\r\nserial=log:serial.log\r\n";
  const RunResult run = RunTavlo({"--serial=log:cli.log"}, {}, true, host);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(CountLines(run.ReadFile("ini.log"), kReset), 1);
  // ReadFile returns an empty string for a file that does not exist, so this holds both when
  // serial.log was never created and when nothing was written to it.
  EXPECT_TRUE(run.ReadFile("serial.log").empty());
}

TEST(SendOnStartUp, SoundBlasterTakesEverythingWhenTheOthersAreMissing) {
  const RunResult run = RunTavlo({"--mpu=none", "--serial=none", "--sb=log:sb.log", "--keys", "5"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string log = run.ReadFile("sb.log");
  EXPECT_EQ(CountLines(log, kReset), 1) << log;
  EXPECT_EQ(CountLines(log, "90 3C 64"), 1) << log;
  EXPECT_EQ(run.screen.Text(25).substr(0, 18), " HexDump:90 3C 64 ");
}

// The largest sample of a 16-bit PCM WAV file, -1 when it has no data chunk.
int PeakOfWav(const std::string& wav) {
  // Chunks begin after the 12-byte RIFF header. The condition keeps the 8 bytes of chunk id and
  // size inside the file, so u32 never reads past its end.
  for (size_t at = 12; at + 8 <= wav.size();) {
    const auto u32 = [&](size_t i) {
      // Sizes are little-endian. Going through uint8_t stops a signed char of 80 hex or more from
      // being sign-extended over the higher bytes.
      return static_cast<uint32_t>(static_cast<uint8_t>(wav[i])) |
             static_cast<uint32_t>(static_cast<uint8_t>(wav[i + 1])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(wav[i + 2])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(wav[i + 3])) << 24;
    };
    const uint32_t size = u32(at + 4);
    if (wav.compare(at, 4, "data") == 0) {
      int peak = 0;
      // Bounded by the file as well as by the chunk's stated size, as the size field may claim
      // more than is there; an odd last byte is left out.
      for (size_t i = at + 8; i + 1 < wav.size() && i < at + 8 + size; i += 2) {
        const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                               static_cast<uint8_t>(wav[i + 1]) << 8);
        // Widened to int first, so a sample of -32768 counts as 32768.
        peak = std::max(peak, std::abs(static_cast<int>(v)));
      }
      return peak;
    }
    // RIFF pads a chunk of odd size with one byte: a size of 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return -1;
}

TEST(SendOnStartUp, BuiltInSynthesizerRendersTheTestNote) {
  const RunResult quiet =
      RunTavlo({"--mpu=none", "--serial=none", "--sb=wav:quiet.wav", "--keys", "WAIT:1000"});
  const RunResult note =
      RunTavlo({"--mpu=none", "--serial=none", "--sb=wav:note.wav", "--keys", "5 WAIT:1000"});
  ASSERT_EQ(note.status, 0) << note.stderrText;
  // A run without a note gives the baseline. PeakOfWav tells a missing file (-1) from a silent one
  // (0), and the limits of 50 and 500 leave a wide gap between silence and a note.
  const int silence = PeakOfWav(quiet.ReadFile("quiet.wav"));
  EXPECT_GE(silence, 0);  // the file was written
  EXPECT_LT(silence, 50);
  EXPECT_GT(PeakOfWav(note.ReadFile("note.wav")), 500);
}

TEST(EditingScreens, ValueKeysSendTheChangedValue) {
  struct Case {
    std::string keys;
    std::vector<std::string> messages;  // in this order
  };
  const Case cases[] = {
      {"F3 ROLLUP", {"F0 41 10 42 12 40 11 30 41 3E F7"}},
      {"F4 RIGHT ROLLUP HOME", {"B0 07 65", "B0 07 64"}},
      {"F2 DOWN DOWN DOWN DOWN DOWN ROLLUP ROLLUP", {"F0 41 10 42 12 40 01 38 04 03 F7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string log = run.ReadFile("mpu.log");
    size_t from = 0;
    for (const std::string& m : c.messages) {
      const size_t at = log.find(m, from);
      ASSERT_NE(at, std::string::npos) << m << " in\n" << log;
      // Searching on from behind the last match enforces the order; other messages may stand in
      // between.
      from = at + m.size();
    }
  }
}

TEST(EditingScreens, QueuedValueKeysSendOneMessage) {
  struct Case {
    std::string keys;
    std::string message;
  };
  // F4 counts all four presses, 64 to 68 hex. On F3 the first press gives 41, the next two are
  // dropped and the fourth gives 42.
  const Case cases[] = {
      {"F2 UP ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN", "F0 41 10 42 12 40 00 04 7B 41 F7"},
      // Part1 drops two queued repeats of a value key after each one it takes.
      {"F3 ROLLUP ROLLUP ROLLUP ROLLUP", "F0 41 10 42 12 40 11 30 42 3D F7"},
      {"F4 RIGHT ROLLUP ROLLUP ROLLUP ROLLUP", "B0 07 68"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--mpu=log:mpu.log", "/N", "--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string log = run.ReadFile("mpu.log");
    std::istringstream in(log);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) ++lines;
    // A single line in the log proves the presses were merged; the count after it proves that the
    // line carries the final value.
    EXPECT_EQ(lines, 1) << log;
    EXPECT_EQ(CountLines(log, c.message), 1) << log;
  }
}

TEST(EditingScreens, ChangedPartValueShowsInRed) {
  const RunResult run = RunTavlo({"--mpu=none", "/N", "--keys", "F3 ROLLUP RIGHT"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  // 41 hex, the value that F3 ROLLUP sends, is shown in decimal. The attributes checked next are
  // those of its two digits, columns 13 and 14.
  EXPECT_EQ(run.screen.Text(9).substr(11, 3), " 65");
  EXPECT_EQ(run.screen.Attributes(9, 13, 2), "44");
}

TEST(EditingScreens, TabCyclesTheScreensThereAre) {
  struct Case {
    std::string keys;
    std::string row7;
  };
  const Case cases[] = {
      {"TAB", " Part            Vibrato"},
      {"TAB TAB", " Part              VELOCITY(sample tone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = RunTavlo({"--keys", c.keys});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.Text(7).substr(0, c.row7.size()), c.row7);
    // These 18 cells are the highlighted field of the All screen, so they must have changed once
    // TAB has left it.
    EXPECT_NE(run.screen.Attributes(4, 3, 18), std::string(18, 'G'));
  }
  // TAB belongs to Part2 (the player port): with one port the screen stays,
  // without a beep.
  const RunResult twice = RunTavlo({"--keys", "TAB TAB"});
  const RunResult stays = RunTavlo({"--keys", "TAB TAB TAB"});
  // Compared with the two-TAB run, so a third TAB that changed this row or beeped would show as a
  // difference.
  EXPECT_EQ(stays.screen.Text(7), twice.screen.Text(7));
  EXPECT_EQ(stays.screen.beeps, twice.screen.beeps);
  // F2 goes back to All, whose current field is highlighted again.
  const RunResult all = RunTavlo({"--keys", "TAB TAB F2"});
  EXPECT_EQ(all.screen.Attributes(4, 3, 18), std::string(18, 'G'));
}

}  // namespace
}  // namespace tavlo::testing
