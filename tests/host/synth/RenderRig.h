/*
 * Plays timed MIDI messages through the WAV output on a hand-set clock and returns the decoded
 * sound for tests to measure. Render moves the clock before each send, closes the output at the
 * requested length, then reads the file and deletes it. Its checks are non-fatal expectations, so
 * a caller gets a Sound even after a failure.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gs/GsMessages.h"
#include "host/synth/SoundMeasure.h"
#include "host/synth/WavOutput.h"

namespace tavlo::measure {

using Bytes = std::vector<uint8_t>;

constexpr const char* kGmSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* kGsSoundFont = "/usr/share/sounds/sf2/FluidR3_GS.sf2";

inline bool SoundFontsInstalled() {
  return std::filesystem::exists(kGmSoundFont) && std::filesystem::exists(kGsSoundFont);
}

struct Event {
  double seconds;
  Bytes message;
};

// Renders a GS reset, the setup messages and then the events to a WAV file
// through the output, and reads it back. No render may clip.
inline Sound Render(const std::vector<Bytes>& setup, const std::vector<Event>& events,
                    double length, double gainDecibels = 0) {
  using gs::GsDataSet;
  using host::outputs::OutputStatus;
  using host::outputs::WavOutput;
  // The process id keeps test programs running side by side off each other's file; renders within
  // one process reuse the name.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tavlo-gs-" + std::to_string(::getpid()) + ".wav"))
          .string();
  uint64_t now = 0;
  OutputStatus status = OutputStatus::Ok();
  {
    // The inner scope destroys the output before the file is read back.
    auto wav = WavOutput::Open(
        path, {kGmSoundFont, kGsSoundFont}, [&] { return now; }, status, WavOutput::kDataLimit,
        gainDecibels);
    EXPECT_TRUE(wav) << status.Message();
    if (!wav) return Sound("");
    EXPECT_TRUE(wav->Send(GsDataSet(0x40, 0x00, 0x7F, {0x00})).IsOk());
    for (const Bytes& message : setup) EXPECT_TRUE(wav->Send(message).IsOk());
    for (const Event& event : events) {
      // Seconds become microseconds, so 0.5 gives 500000. Events go out in list order, so their
      // times must not decrease.
      now = static_cast<uint64_t>(event.seconds * 1e6);
      EXPECT_TRUE(wav->Send(event.message).IsOk());
    }
    now = static_cast<uint64_t>(length * 1e6);
    EXPECT_TRUE(wav->Close().IsOk());
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(path);
  Sound sound(bytes);
  EXPECT_LT(sound.Peak(0, length), 0.999) << "the render clips";
  return sound;
}

}  // namespace tavlo::measure
