/*
 * Checks the WAV file the output writes, byte by byte, against a clock the test sets by hand. Each
 * rendering test opens the output on the fixture's path, moves now, sends messages and reads the
 * file back, either after Close or while the output is still open. Word decodes the header's sizes
 * and Peak tells silence from sound in a range of frames.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/synth/WavOutput.h"

namespace tavlo::host::outputs {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GS.sf2";
constexpr const char* kGmSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Reads four bytes, lowest first, and needs at + 3 to lie inside the file. The top byte is widened
// to unsigned before the shift, so a value of 0x80 or more does not land in the sign bit of an
// int.
uint32_t Word(const std::vector<uint8_t>& file, size_t at) {
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
         static_cast<uint32_t>(file[at + 3]) << 24;
}

// The largest sample magnitude in frames [from, to).
int Peak(const std::vector<uint8_t>& file, size_t fromFrame, size_t toFrame) {
  int peak = 0;
  for (size_t frame = fromFrame; frame < toFrame; ++frame)
    for (size_t channel = 0; channel < 2; ++channel) {
      // Samples start after the 44 header bytes, 4 bytes a frame: frame 22050, left channel, is at
      // 44 + 88200 = 88244.
      const size_t at = 44 + (frame * 2 + channel) * 2;
      // A file shorter than the range yields the peak found so far, so a silence check alone does
      // not prove that the frames exist.
      if (at + 1 >= file.size()) return peak;
      const int16_t sample = static_cast<int16_t>(file[at] | file[at + 1] << 8);
      peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
  return peak;
}

class WavOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSoundFont) || !std::filesystem::exists(kGmSoundFont))
      GTEST_SKIP() << "no SoundFont installed";
  }
  // Runs after a skipped or failed test too; removing a file that was never made is not an error.
  void TearDown() override { std::filesystem::remove(path); }

  std::vector<uint8_t> ReadFile() {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string path = (std::filesystem::temp_directory_path() /
                      ("tavlo-wav-" + std::to_string(::getpid()) + ".wav"))
                         .string();
  uint64_t now = 0;
};

TEST_F(WavOutputTest, NoteOnSoundsAtTheTimeItWasSentOnTheProgramsClock) {
  OutputStatus status = OutputStatus::Ok();
  auto wav = WavOutput::Open(
      path, {kGmSoundFont, kSoundFont}, [this] { return now; }, status);
  ASSERT_TRUE(wav) << status.Message();
  // The GS reset with its checksum: 0x40 + 0x00 + 0x7F + 0x00 = 0xBF, which is 0x3F modulo 0x80,
  // and 0x80 - 0x3F = 0x41.
  const uint8_t reset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  const uint8_t program[] = {0xC0, 0x00};
  const uint8_t noteOn[] = {0x90, 0x3C, 0x64};
  EXPECT_TRUE(wav->Send(reset).IsOk());
  EXPECT_TRUE(wav->Send(program).IsOk());
  now = 500'000;  // half a second of silence
  EXPECT_TRUE(wav->Send(noteOn).IsOk());
  now = 1'000'000;
  EXPECT_TRUE(wav->Close().IsOk());

  const auto file = ReadFile();
  ASSERT_GE(file.size(), 44u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "WAVE");
  const uint32_t dataBytes = Word(file, 40);
  EXPECT_EQ(dataBytes, 44100u * 4);  // one second of 16-bit stereo
  EXPECT_EQ(Word(file, 4), 36 + dataBytes);
  EXPECT_EQ(file.size(), 44 + dataBytes);
  EXPECT_LE(Peak(file, 0, 22050), 2);  // dither only
  EXPECT_GT(Peak(file, 22050, 44100), 1000);
}

TEST_F(WavOutputTest, FileIsCompleteUpToTheLastMessageWhileStillOpen) {
  OutputStatus status = OutputStatus::Ok();
  auto wav = WavOutput::Open(
      path, {kGmSoundFont, kSoundFont}, [this] { return now; }, status);
  ASSERT_TRUE(wav) << status.Message();
  now = 250'000;
  const uint8_t noteOn[] = {0x90, 0x3C, 0x64};
  EXPECT_TRUE(wav->Send(noteOn).IsOk());

  const auto file = ReadFile();  // as a program killed now would leave it
  ASSERT_GE(file.size(), 44u);
  // A quarter of a second at 44100 Hz is 11025 frames, already counted in the header before Close.
  EXPECT_EQ(Word(file, 40), 11025u * 4);
  EXPECT_EQ(Word(file, 4), 36 + Word(file, 40));
  EXPECT_EQ(file.size(), 44 + Word(file, 40));
}

TEST_F(WavOutputTest, FileEndsCompleteAtItsSizeLimit) {
  // The RIFF size field is 32 bits and counts 36 bytes beyond the data; a multiple of 4 ends the
  // data on a whole frame.
  static_assert(WavOutput::kDataLimit + 36 <= 0xFFFFFFFFull && WavOutput::kDataLimit % 4 == 0);
  constexpr uint32_t kLimit = 44100 * 4 * 3 / 2;  // a second and a half
  OutputStatus status = OutputStatus::Ok();
  auto wav = WavOutput::Open(
      path, {kGmSoundFont, kSoundFont}, [this] { return now; }, status, kLimit);
  ASSERT_TRUE(wav) << status.Message();
  const uint8_t noteOn[] = {0x90, 0x3C, 0x64};
  EXPECT_TRUE(wav->Send(noteOn).IsOk());
  now = 3'000'000;
  // The clock now stands at 3 seconds, past the 1.5 seconds that fit, so this send meets the
  // limit.
  status = wav->Send(noteOn);
  EXPECT_FALSE(status.IsOk());
  EXPECT_NE(status.Message().find("full at 264600 bytes"), std::string::npos) << status.Message();
  EXPECT_FALSE(wav->Close().IsOk());

  const auto file = ReadFile();
  EXPECT_EQ(file.size(), 44u + kLimit);
  EXPECT_EQ(Word(file, 40), kLimit);
  EXPECT_EQ(Word(file, 4), 36 + kLimit);
}

TEST_F(WavOutputTest, MissingSoundFontIsAnErrorValue) {
  OutputStatus status = OutputStatus::Ok();
  EXPECT_EQ(WavOutput::Open(
                path, {"/nonexistent.sf2"}, [] { return uint64_t{0}; }, status),
            nullptr);
  EXPECT_FALSE(status.IsOk());
}

}  // namespace
}  // namespace tavlo::host::outputs
