/*
 * Records the synthesizer to a 16-bit stereo WAV file in step with a clock. Each Send first
 * renders the sound due up to now, then plays its message, so the message is heard from its own
 * moment on. The header is rewritten with the current size after each message and during long
 * stretches. Once failed_ is set, Send refuses further messages, and Close only finishes the file.
 */
#include "host/synth/WavOutput.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tavlo::host::outputs {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr int kBlockFrames = 1024;
// 12 bytes of RIFF and WAVE, 24 of the fmt chunk and 8 that open the data chunk.
constexpr uint32_t kHeaderBytes = 44;

// Lowest byte first: 44 in 4 bytes becomes 2C 00 00 00.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies exactly four characters, so the text must have at least four.
void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + 4); }

}  // namespace

std::unique_ptr<WavOutput> WavOutput::Open(const std::string& path,
                                           const std::vector<std::string>& soundFonts,
                                           MicrosecondClock clock, OutputStatus& status,
                                           uint64_t dataLimit, double gainDecibels) {
  auto renderer = FluidRenderer::Open(soundFonts, status, gainDecibels);
  if (!renderer) return nullptr;
  // Opening for writing empties an existing file, so this comes after the renderer: a SoundFont
  // that fails to load leaves the old recording untouched.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    status = OutputStatus::Failure("cannot write " + path + ": " + std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<WavOutput> output(
      new WavOutput(file, std::move(renderer), std::move(clock), dataLimit));
  // On failure the destructor of output closes the file.
  if (!output->WriteHeader()) {
    status = OutputStatus::Failure("cannot write " + path);
    return nullptr;
  }
  return output;
}

WavOutput::WavOutput(std::FILE* file, std::unique_ptr<FluidRenderer> renderer,
                     MicrosecondClock clock, uint64_t dataLimit)
    : file_(file),
      renderer_(std::move(renderer)),
      clock_(std::move(clock)),
      startMicroseconds_(clock_()),
      frameLimit_(std::min(dataLimit, kDataLimit) / (kChannels * kBytesPerSample)) {}

WavOutput::~WavOutput() { Close(); }

bool WavOutput::WriteHeader() {
  // framesWritten_ never passes the limit, so the sizes fit 32 bits.
  const uint32_t dataBytes = static_cast<uint32_t>(framesWritten_ * kChannels * kBytesPerSample);
  std::vector<uint8_t> header;
  PutText(header, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 1024 frames are 4096 bytes of sound, which
  // gives 4132.
  PutLittleEndian(header, kHeaderBytes - 8 + dataBytes, 4);
  PutText(header, "WAVE");
  PutText(header, "fmt ");
  PutLittleEndian(header, 16, 4);
  PutLittleEndian(header, 1, 2);  // PCM
  PutLittleEndian(header, kChannels, 2);
  PutLittleEndian(header, FluidRenderer::kSampleRate, 4);
  PutLittleEndian(header, FluidRenderer::kSampleRate * kChannels * kBytesPerSample, 4);
  PutLittleEndian(header, kChannels * kBytesPerSample, 2);
  PutLittleEndian(header, 8 * kBytesPerSample, 2);
  PutText(header, "data");
  PutLittleEndian(header, dataBytes, 4);
  // The position returns to the end of the file, or the next block would overwrite recorded sound.
  return std::fseek(file_, 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
         std::fseek(file_, 0, SEEK_END) == 0;
}

OutputStatus WavOutput::LimitReached() const {
  return OutputStatus::Failure("the WAV file is full at " +
                               std::to_string(framesWritten_ * kChannels * kBytesPerSample) +
                               " bytes of sound (the format's 4 GiB); the rest is not recorded");
}

OutputStatus WavOutput::RenderUntilNow() {
  const uint64_t elapsed = clock_() - startMicroseconds_;
  // Counted from the start of the recording and not from the last call, so rounding does not add
  // up over many messages.
  const uint64_t due = elapsed * FluidRenderer::kSampleRate / 1000000;
  const uint64_t end = std::min(due, frameLimit_);
  std::array<int16_t, kBlockFrames * kChannels> block{};
  uint64_t headerFrames = framesWritten_;
  while (framesWritten_ < end) {
    // The last block is cut to what is still due; 2500 frames go out as 1024, 1024 and 452.
    const int frames = static_cast<int>(std::min<uint64_t>(kBlockFrames, end - framesWritten_));
    renderer_->Render(frames, block.data());
    const size_t samples = static_cast<size_t>(frames) * kChannels;
    if (std::fwrite(block.data(), sizeof(int16_t), samples, file_) != samples) {
      failed_ = true;
      return OutputStatus::Failure("cannot write the WAV file");
    }
    framesWritten_ += static_cast<uint64_t>(frames);
    // A long stretch without messages still declares its sound each second.
    if (framesWritten_ - headerFrames >= FluidRenderer::kSampleRate) {
      if (!WriteHeader() || std::fflush(file_) != 0) {
        failed_ = true;
        return OutputStatus::Failure("cannot write the WAV file");
      }
      headerFrames = framesWritten_;
    }
  }
  // The sound up to the limit is already written at this point. The header gets its final size,
  // and failed_ makes later calls to Send return an error.
  if (due > frameLimit_) {
    failed_ = true;
    if (!WriteHeader() || std::fflush(file_) != 0)
      return OutputStatus::Failure("cannot write the WAV file");
    return LimitReached();
  }
  return OutputStatus::Ok();
}

OutputStatus WavOutput::Send(std::span<const uint8_t> message) {
  if (file_ == nullptr || failed_) return OutputStatus::Failure("the WAV file is not open");
  // Rendering must come before Play, or the message would already sound in the stretch before it.
  OutputStatus status = RenderUntilNow();
  if (!status.IsOk()) return status;
  renderer_->Play(message);
  // A program ended by a signal never closes the file; what it holds up to
  // this message stays a valid WAV file.
  if (!WriteHeader() || std::fflush(file_) != 0) {
    failed_ = true;
    return OutputStatus::Failure("cannot write the WAV file");
  }
  return OutputStatus::Ok();
}

OutputStatus WavOutput::Close() {
  if (file_ == nullptr) return OutputStatus::Ok();
  // Without an earlier failure, the sound since the last message is still rendered, so final notes
  // ring until the moment of closing.
  OutputStatus status =
      failed_ ? OutputStatus::Failure("cannot write the WAV file") : RenderUntilNow();
  // The header is tried even after a failure, to declare the sound written so far; the first error
  // is the one returned.
  if (!WriteHeader() && status.IsOk()) status = OutputStatus::Failure("cannot finish the WAV file");
  if (std::fclose(file_) != 0 && status.IsOk())
    status = OutputStatus::Failure("cannot finish the WAV file");
  // Makes a second Close, such as the destructor's, do nothing.
  file_ = nullptr;
  return status;
}

}  // namespace tavlo::host::outputs
