#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/outputs/MidiOutput.h"
#include "host/synth/FluidRenderer.h"

struct _fluid_audio_driver_t;

namespace tavlo::host::outputs {

// The embedded synthesizer playing to an audio device. Its
// SoundFonts load on a thread of their own, so the editor is on screen at
// once; messages sent meanwhile are played, in order, when they are loaded.
// A failed load comes back from the next Send, or from Finish, like a
// failure of any other output. Leaving never waits for the loader: it stops
// after the file it is reading and takes the synthesizer down itself.
class SynthOutput final : public MidiOutput {
 public:
  // driver and device as FluidSynth names them; empty: its defaults.
  static std::unique_ptr<SynthOutput> Open(const std::vector<std::string>& soundFonts,
                                           const std::string& driver, const std::string& device,
                                           OutputStatus& status, double gainDecibels = 0);
  ~SynthOutput() override;
  SynthOutput(const SynthOutput&) = delete;
  SynthOutput& operator=(const SynthOutput&) = delete;

  OutputStatus Send(std::span<const uint8_t> message) override;
  // At the frame of the time meant, one audio cycle and a margin later.
  OutputStatus Send(std::span<const uint8_t> message, TimePoint meant) override;
  // The loader's failure, if it has failed; a load still under way is
  // stopped, not waited for.
  OutputStatus Finish() override;

 private:
  // What the output shares with its loader, which may outlive it.
  struct Shared {
    std::unique_ptr<FluidRenderer> renderer;
    std::mutex mutex;
    std::atomic<bool> stopped = false;
    bool loaded = false;
    OutputStatus loadStatus = OutputStatus::Ok();
    std::vector<std::vector<uint8_t>> early;  // sent before the SoundFonts were in
  };

  explicit SynthOutput(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  static void Load(const std::shared_ptr<Shared>& shared);
  // Plays the message now, or schedules it for the time meant; before the
  // SoundFonts are in, keeps it for the loader.
  OutputStatus Deliver(std::span<const uint8_t> message, const TimePoint* meant);

  std::shared_ptr<Shared> shared_;
  _fluid_audio_driver_t* driver_ = nullptr;
};

}  // namespace tavlo::host::outputs
