/*
 * Holds what RtMidi inputs and outputs share: creating a client, listing ports, and opening a port
 * by name or as a virtual one. Errors reach the code in two ways, as exceptions and through a
 * callback that stores text in an RtMidiErrors, and the functions merge both into an OutputStatus.
 * The helpers at the top replace RtMidi's wording with causes and remedies a user can act on.
 */
#include "host/outputs/RtMidiPorts.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace tavlo::host::outputs {
namespace {

// Default becomes UNSPECIFIED, which leaves the choice of API to RtMidi.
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

// Default is named ALSA as well.
const char* ApiName(MidiApi api) { return api == MidiApi::Jack ? "JACK" : "ALSA"; }

// RtMidi's own text for a missing sequencer names its function, not the cause.
std::string AlsaUnreachable() {
  constexpr const char* kSequencer = "/dev/snd/seq";
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined also comes back as
  // false and is reported as missing.
  if (!std::filesystem::exists(kSequencer, error))
    return "the ALSA sequencer is not there: /dev/snd/seq is missing (load the kernel module "
           "with \"modprobe snd-seq\", or use jack:NAME)";
  if (::access(kSequencer, R_OK | W_OK) != 0)
    return "the ALSA sequencer cannot be opened: /dev/snd/seq is not readable and writable for "
           "this user (join the group that owns it, usually \"audio\")";
  return "the ALSA sequencer cannot be opened through /dev/snd/seq";
}

bool JackServerRunning() {
  jack_status_t status{};
  // JackNoStartServer keeps the probe from launching a server, which would make the answer true by
  // asking.
  jack_client_t* client = jack_client_open("TAVLO-probe", JackNoStartServer, &status);
  if (client == nullptr) return false;
  jack_client_close(client);
  return true;
}

// Why no port matched, and what there is instead.
std::string NoMatchingPort(MidiApi api, const char* what, const std::string& nameContains,
                           const std::vector<std::string>& names) {
  // An empty JACK list has two causes, so the server is probed. If it runs, the text below says
  // there are none; if not, the missing server is named.
  if (api == MidiApi::Jack && names.empty() && !JackServerRunning())
    return "no JACK server is running (start one, or use alsa:NAME)";
  // "output" is left out of the text: it gives "no JACK MIDI port named like", while "input" gives
  // "no JACK MIDI input port named like".
  const std::string kind = std::string(what) == "output" ? "" : std::string(what) + " ";
  std::string text = "no " + std::string(ApiName(api)) + " MIDI " + kind + "port named like \"" +
                     nameContains + "\"; there are ";
  if (names.empty()) text += "none";
  // Quotes each name and puts a comma before all but the first: A and B become "A", "B".
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
  return text + " (--list-outputs lists every output)";
}

// The void pointer must be the RtMidiErrors that KeepErrors registered. Debug warnings are dropped
// here, even during a send.
void KeepError(RtMidiError::Type type, const std::string& text, void* userData) {
  if (type == RtMidiError::DEBUG_WARNING) return;
  static_cast<RtMidiErrors*>(userData)->Keep(type == RtMidiError::WARNING, text);
}

}  // namespace

// Outside a send, warnings are ignored, so they cannot make listing or opening fail. Only the
// first text is kept until someone clears it, so follow-on errors do not hide the cause.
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
    // For ALSA the exception's text is replaced by a look at the sequencer device; other APIs keep
    // RtMidi's own message.
    status = OutputStatus::Failure(api == MidiApi::Alsa ? AlsaUnreachable() : error.getMessage());
  }
  return nullptr;
}
// The template's body is in a .cpp, so other sources can link only to the types instantiated here.
// Another port type needs its own line.
template std::unique_ptr<RtMidiOut> Create<RtMidiOut>(MidiApi, OutputStatus&);
template std::unique_ptr<RtMidiIn> Create<RtMidiIn>(MidiApi, OutputStatus&);

void KeepErrors(RtMidi& port, RtMidiErrors& errors) { port.setErrorCallback(&KeepError, &errors); }

// Writes status only on failure, so the caller must have set it before; Create leaves it Ok on
// success. Names read before an error are still returned along with the failure.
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

// The errors passed in must be the ones registered on this port, with their text empty: the
// callback fills them during these calls, though the reference is const here.
OutputStatus OpenNamedPort(RtMidi& port, MidiApi api, const std::string& nameContains,
                           const char* what, const RtMidiErrors& errors) {
  std::vector<std::string> names;
  try {
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      const std::string name = port.getPortName(i);
      names.push_back(name);
      // An empty nameContains matches the first port.
      if (name.find(nameContains) == std::string::npos) continue;
      port.openPort(i, kClientName);
      // With a callback registered, openPort can fail without throwing, so both the kept text and
      // the port's state are checked. A match that cannot be opened ends the search; later matches
      // are not tried.
      if (!errors.text.empty() || !port.isPortOpen())
        return OutputStatus::Failure("cannot open " + name +
                                     (errors.text.empty() ? "" : ": " + errors.text));
      return OutputStatus::Ok();
    }
  } catch (const RtMidiError& error) {
    return OutputStatus::Failure(error.getMessage());
  }
  // Reached when no name matched. A kept error explains that better than the list of ports, so it
  // comes first.
  return OutputStatus::Failure(errors.text.empty() ? NoMatchingPort(api, what, nameContains, names)
                                                   : errors.text);
}

OutputStatus OpenVirtualPort(RtMidi& port, const std::string& portName, RtMidiErrors& errors) {
  try {
    port.openVirtualPort(portName);
  } catch (const RtMidiError& error) {
    // Puts the exception where callback errors go, so one test below covers both. Text already
    // present on entry would turn a success into a failure.
    errors.text = error.getMessage();
  }
  if (!errors.text.empty())
    return OutputStatus::Failure("cannot open a virtual port: " + errors.text);
  return OutputStatus::Ok();
}

}  // namespace rtmidi
}  // namespace tavlo::host::outputs
