#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/outputs/MidiOutput.h"
#include "host/outputs/RtMidiPorts.h"

class RtMidiOut;

namespace tavlo::host::outputs {

// A host MIDI port through RtMidi. RtMidi's exceptions and error callbacks
// end here and come out as status values.
class RtMidiOutput final : public MidiOutput {
 public:
  static constexpr const char* kClientName = rtmidi::kClientName;

  // Opens the first output port whose name contains nameContains; with
  // Default, ALSA's first and then JACK's.
  static std::unique_ptr<RtMidiOutput> OpenPort(MidiApi api, const std::string& nameContains,
                                                OutputStatus& status);
  // Opens a virtual port that other programs connect to: ALSA's, or where
  // that cannot be, JACK's.
  static std::unique_ptr<RtMidiOutput> OpenVirtual(const std::string& portName,
                                                   OutputStatus& status);
  // The output ports the API offers now; empty (with the reason in status)
  // when the API cannot be reached.
  static std::vector<std::string> PortNames(MidiApi api, OutputStatus& status);
  // The same through one client kept for it, for a caller that asks again
  // and again (a new client each time would show in every patchbay).
  class Lister {
   public:
    explicit Lister(MidiApi api);
    ~Lister();
    std::vector<std::string> Names();

   private:
    MidiApi api_;
    std::unique_ptr<RtMidiOut> port_;
  };

  ~RtMidiOutput() override;
  RtMidiOutput(const RtMidiOutput&) = delete;
  RtMidiOutput& operator=(const RtMidiOutput&) = delete;

  OutputStatus Send(std::span<const uint8_t> message) override;
  // The system the port belongs to (ALSA or JACK, never Default).
  MidiApi Api() const;

 private:
  explicit RtMidiOutput(std::unique_ptr<RtMidiOut> port);
  static std::unique_ptr<RtMidiOutput> OpenVirtual(MidiApi api, const std::string& portName,
                                                   OutputStatus& status);

  std::unique_ptr<RtMidiOut> port_;
  RtMidiErrors errors_;
  std::chrono::steady_clock::time_point lastSend_{};
};

}  // namespace tavlo::host::outputs
