#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/outputs/MidiOutput.h"
#include "host/synth/FluidRenderer.h"

namespace tavlo::host::outputs {

// The embedded synthesizer rendering 16-bit stereo PCM into a WAV file. The
// file follows the program's clock (virtual time in headless runs): before
// each message the sound up to now is rendered, so a message lands in the
// file at the time it was sent. The header is brought up to date after each
// message and each second of sound, so a program ended by a signal leaves a
// file that declares what it holds. Closing renders up to the clock's time
// and finishes the header. The sizes in the header have 32 bits: at the
// limit the file ends, complete, and the output fails.
class WavOutput final : public MidiOutput {
 public:
  using MicrosecondClock = std::function<uint64_t()>;
  // The most sound data the header can declare, in whole frames (a little
  // under 4 GiB, about 6 h 45 min).
  static constexpr uint64_t kDataLimit = (0xFFFFFFFFull - 36) / 4 * 4;

  static std::unique_ptr<WavOutput> Open(const std::string& path,
                                         const std::vector<std::string>& soundFonts,
                                         MicrosecondClock clock, OutputStatus& status,
                                         uint64_t dataLimit = kDataLimit, double gainDecibels = 0);
  ~WavOutput() override;
  WavOutput(const WavOutput&) = delete;
  WavOutput& operator=(const WavOutput&) = delete;

  OutputStatus Send(std::span<const uint8_t> message) override;
  // Renders up to now and completes the file; later sends are errors.
  OutputStatus Close();
  OutputStatus Finish() override { return Close(); }

 private:
  WavOutput(std::FILE* file, std::unique_ptr<FluidRenderer> renderer, MicrosecondClock clock,
            uint64_t dataLimit);
  OutputStatus RenderUntilNow();
  bool WriteHeader();
  OutputStatus LimitReached() const;

  std::FILE* file_;
  std::unique_ptr<FluidRenderer> renderer_;
  MicrosecondClock clock_;
  uint64_t startMicroseconds_;
  uint64_t framesWritten_ = 0;
  uint64_t frameLimit_;
  bool failed_ = false;
};

}  // namespace tavlo::host::outputs
