#include "host/outputs/RtMidiPorts.h"

#include <rtmidi/RtMidi.h>

namespace tavlo::host::outputs {
namespace {

RtMidi::Api ToRtMidi(MidiApi api) {
  switch (api) {
    case MidiApi::Alsa:
      return RtMidi::LINUX_ALSA;
    case MidiApi::Jack:
      return RtMidi::UNIX_JACK;
    case MidiApi::Default:
      break;
  }
  return RtMidi::UNSPECIFIED;
}

void KeepError(RtMidiError::Type type, const std::string& text, void* userData) {
  if (type == RtMidiError::DEBUG_WARNING) return;
  static_cast<RtMidiErrors*>(userData)->Keep(type == RtMidiError::WARNING, text);
}

}  // namespace

void RtMidiErrors::Keep(bool warning, const std::string& message) {
  if (warning && !sending) return;
  if (text.empty()) text = message;
}

namespace rtmidi {

template <typename Port>
std::unique_ptr<Port> Create(MidiApi api, OutputStatus& status) {
  try {
    auto port = std::make_unique<Port>(ToRtMidi(api), kClientName);
    status = OutputStatus::Ok();
    return port;
  } catch (const RtMidiError& error) {
    status = OutputStatus::Failure(error.getMessage());
  }
  return nullptr;
}
template std::unique_ptr<RtMidiOut> Create<RtMidiOut>(MidiApi, OutputStatus&);
template std::unique_ptr<RtMidiIn> Create<RtMidiIn>(MidiApi, OutputStatus&);

void KeepErrors(RtMidi& port, RtMidiErrors& errors) { port.setErrorCallback(&KeepError, &errors); }

std::vector<std::string> PortNames(RtMidi& port, OutputStatus& status) {
  std::vector<std::string> names;
  RtMidiErrors errors;
  KeepErrors(port, errors);
  try {
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port.getPortName(i));
  } catch (const RtMidiError& failure) {
    errors.text = failure.getMessage();
  }
  if (!errors.text.empty()) status = OutputStatus::Failure(errors.text);
  return names;
}

OutputStatus OpenNamedPort(RtMidi& port, const std::string& nameContains, const char* what,
                           const RtMidiErrors& errors) {
  try {
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      const std::string name = port.getPortName(i);
      if (name.find(nameContains) == std::string::npos) continue;
      port.openPort(i, kClientName);
      if (!errors.text.empty() || !port.isPortOpen())
        return OutputStatus::Failure("cannot open " + name +
                                     (errors.text.empty() ? "" : ": " + errors.text));
      return OutputStatus::Ok();
    }
  } catch (const RtMidiError& error) {
    return OutputStatus::Failure(error.getMessage());
  }
  return OutputStatus::Failure(errors.text.empty() ? "no MIDI " + std::string(what) +
                                                         " port named like \"" + nameContains + "\""
                                                   : errors.text);
}

OutputStatus OpenVirtualPort(RtMidi& port, const std::string& portName, RtMidiErrors& errors) {
  try {
    port.openVirtualPort(portName);
  } catch (const RtMidiError& error) {
    errors.text = error.getMessage();
  }
  if (!errors.text.empty())
    return OutputStatus::Failure("cannot open a virtual port: " + errors.text);
  return OutputStatus::Ok();
}

}  // namespace rtmidi
}  // namespace tavlo::host::outputs
