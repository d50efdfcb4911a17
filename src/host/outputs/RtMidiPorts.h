#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/outputs/MidiOutput.h"

class RtMidi;

namespace tavlo::host::outputs {

enum class MidiApi { Alsa, Jack, Default };

// What RtMidi's error callback leaves for the port to look at: the first
// error. Its warnings count only while a message is sent, where each one
// (a full ALSA buffer, an event it cannot encode) means the message is lost.
struct RtMidiErrors {
  std::string text;
  bool sending = false;
  void Keep(bool warning, const std::string& message);
};

// The helpers shared by the RtMidi output and input. RtMidi's exceptions end
// here and come out as status values.
namespace rtmidi {

// The client name every port of the program shows.
inline constexpr const char* kClientName = "TAVLO";

// Makes port (an RtMidiIn or RtMidiOut) for the API; nothing, with the
// reason in status, when the API cannot be reached.
template <typename Port>
std::unique_ptr<Port> Create(MidiApi api, OutputStatus& status);

// Routes RtMidi's errors of port into errors.
void KeepErrors(RtMidi& port, RtMidiErrors& errors);

// The port names the API offers now, of an input or output port object.
std::vector<std::string> PortNames(RtMidi& port, OutputStatus& status);

// Opens the first port of the API whose name contains nameContains; what is
// looked for ("output", "input") names it in the failure, with the ports
// there are.
OutputStatus OpenNamedPort(RtMidi& port, MidiApi api, const std::string& nameContains,
                           const char* what, const RtMidiErrors& errors);

// Opens a virtual port that other programs connect to.
OutputStatus OpenVirtualPort(RtMidi& port, const std::string& portName, RtMidiErrors& errors);

// The first of ALSA and JACK that open gives a port; else the reasons of both.
// (RtMidi's own choice stops at ALSA when its sequencer is missing, even
// where JACK would do.)
template <typename Opened>
Opened FirstApi(const std::function<Opened(MidiApi, OutputStatus&)>& open, OutputStatus& status) {
  std::string reasons;
  for (const auto& [api, name] :
       {std::pair{MidiApi::Alsa, "ALSA"}, std::pair{MidiApi::Jack, "JACK"}}) {
    if (auto opened = open(api, status)) return opened;
    reasons += (reasons.empty() ? "" : "; ") + std::string(name) + ": " + status.Message();
  }
  status = OutputStatus::Failure(reasons);
  return nullptr;
}

}  // namespace rtmidi
}  // namespace tavlo::host::outputs
