#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/outputs/MidiOutput.h"

class RtMidiOut;

namespace tavlo::host::outputs {

enum class MidiApi { Alsa, Jack, Default };

// What RtMidi's error callback leaves for the output to look at: the first
// error. Its warnings count only while a message is sent, where each one
// (a full ALSA buffer, an event it cannot encode) means the message is lost.
struct RtMidiErrors {
  std::string text;
  bool sending = false;
  void Keep(bool warning, const std::string& message);
};

// A host MIDI port through RtMidi. RtMidi's exceptions and error callbacks
// end here and come out as status values.
class RtMidiOutput final : public MidiOutput {
 public:
  static constexpr const char* kClientName = "TAVLO";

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
  // The first of ALSA and JACK that open gives an output; else the reasons of both.
  static std::unique_ptr<RtMidiOutput> EitherApi(
      const std::function<std::unique_ptr<RtMidiOutput>(MidiApi, OutputStatus&)>& open,
      OutputStatus& status);
  static std::unique_ptr<RtMidiOut> Create(MidiApi api, OutputStatus& status);

  std::unique_ptr<RtMidiOut> port_;
  RtMidiErrors errors_;
  std::chrono::steady_clock::time_point lastSend_{};
};

}  // namespace tavlo::host::outputs
