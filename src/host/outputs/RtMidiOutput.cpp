#include "host/outputs/RtMidiOutput.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <utility>

#include "host/QuietStderr.h"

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

const char* ApiName(MidiApi api) { return api == MidiApi::Jack ? "JACK" : "ALSA"; }

// RtMidi's own text for a missing sequencer names its function, not the cause.
std::string AlsaUnreachable() {
  constexpr const char* kSequencer = "/dev/snd/seq";
  std::error_code error;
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
  jack_client_t* client = jack_client_open("TAVLO-probe", JackNoStartServer, &status);
  if (client == nullptr) return false;
  jack_client_close(client);
  return true;
}

// Why no port matched, and what there is instead.
std::string NoMatchingPort(MidiApi api, const std::string& nameContains,
                           const std::vector<std::string>& names) {
  if (api == MidiApi::Jack && names.empty() && !JackServerRunning())
    return "no JACK server is running (start one, or use alsa:NAME)";
  std::string text = "no " + std::string(ApiName(api)) + " MIDI port named like \"" + nameContains +
                     "\"; there are ";
  if (names.empty()) text += "none";
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
  return text + " (--list-outputs lists every output)";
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

std::unique_ptr<RtMidiOut> RtMidiOutput::Create(MidiApi api, OutputStatus& status) {
  try {
    auto port = std::make_unique<RtMidiOut>(ToRtMidi(api), kClientName);
    status = OutputStatus::Ok();
    return port;
  } catch (const RtMidiError& error) {
    status = OutputStatus::Failure(api == MidiApi::Alsa ? AlsaUnreachable() : error.getMessage());
  }
  return nullptr;
}

RtMidiOutput::RtMidiOutput(std::unique_ptr<RtMidiOut> port) : port_(std::move(port)) {
  port_->setErrorCallback(&KeepError, &errors_);
}

RtMidiOutput::~RtMidiOutput() {
  // JACK takes what was sent only at its next process cycle (tens of
  // milliseconds with a long period); closing the port sooner loses it.
  constexpr auto kFlush = std::chrono::milliseconds(200);
  if (port_->getCurrentApi() == RtMidi::UNIX_JACK) {
    const auto since = std::chrono::steady_clock::now() - lastSend_;
    if (since < kFlush) std::this_thread::sleep_for(kFlush - since);
  }
  try {
    port_->closePort();
  } catch (const RtMidiError&) {
    // Nothing more can be done for a port that fails while closing.
  }
}

std::vector<std::string> RtMidiOutput::PortNames(MidiApi api, OutputStatus& status) {
  const QuietStderr quiet;  // the libraries' own messages; ours come back in status
  std::vector<std::string> names;
  auto port = Create(api, status);
  if (!port) return names;
  RtMidiErrors errors;
  port->setErrorCallback(&KeepError, &errors);
  try {
    const unsigned count = port->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port->getPortName(i));
  } catch (const RtMidiError& failure) {
    errors.text = failure.getMessage();
  }
  if (!errors.text.empty()) status = OutputStatus::Failure(errors.text);
  return names;
}

RtMidiOutput::Lister::Lister(MidiApi api) : api_(api) {}
RtMidiOutput::Lister::~Lister() = default;

std::vector<std::string> RtMidiOutput::Lister::Names() {
  const QuietStderr quiet;
  std::vector<std::string> names;
  OutputStatus status = OutputStatus::Ok();
  if (!port_) port_ = Create(api_, status);
  if (!port_) return names;
  try {
    const unsigned count = port_->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port_->getPortName(i));
  } catch (const RtMidiError&) {
    port_.reset();  // made again at the next look
    names.clear();
  }
  return names;
}

std::unique_ptr<RtMidiOutput> RtMidiOutput::OpenPort(MidiApi api, const std::string& nameContains,
                                                     OutputStatus& status) {
  if (api == MidiApi::Default)
    return EitherApi(
        [&](MidiApi each, OutputStatus& result) { return OpenPort(each, nameContains, result); },
        status);
  const QuietStderr quiet;  // the libraries' own messages; ours come back in status
  auto port = Create(api, status);
  if (!port) return nullptr;
  std::unique_ptr<RtMidiOutput> output(new RtMidiOutput(std::move(port)));
  const unsigned count = output->port_->getPortCount();
  std::vector<std::string> names;
  for (unsigned i = 0; i < count; ++i) {
    const std::string name = output->port_->getPortName(i);
    names.push_back(name);
    if (name.find(nameContains) == std::string::npos) continue;
    output->port_->openPort(i, kClientName);
    if (!output->errors_.text.empty() || !output->port_->isPortOpen()) {
      status =
          OutputStatus::Failure("cannot open " + name +
                                (output->errors_.text.empty() ? "" : ": " + output->errors_.text));
      return nullptr;
    }
    status = OutputStatus::Ok();
    return output;
  }
  status =
      OutputStatus::Failure(output->errors_.text.empty() ? NoMatchingPort(api, nameContains, names)
                                                         : output->errors_.text);
  return nullptr;
}

std::unique_ptr<RtMidiOutput> RtMidiOutput::EitherApi(
    const std::function<std::unique_ptr<RtMidiOutput>(MidiApi, OutputStatus&)>& open,
    OutputStatus& status) {
  // RtMidi's own choice stops at ALSA when its sequencer is missing, even
  // where JACK would do.
  std::string reasons;
  for (const auto& [api, name] :
       {std::pair{MidiApi::Alsa, "ALSA"}, std::pair{MidiApi::Jack, "JACK"}}) {
    if (auto output = open(api, status)) return output;
    reasons += (reasons.empty() ? "" : "; ") + std::string(name) + ": " + status.Message();
  }
  status = OutputStatus::Failure(reasons);
  return nullptr;
}

std::unique_ptr<RtMidiOutput> RtMidiOutput::OpenVirtual(const std::string& portName,
                                                        OutputStatus& status) {
  return EitherApi(
      [&](MidiApi api, OutputStatus& result) { return OpenVirtual(api, portName, result); },
      status);
}

std::unique_ptr<RtMidiOutput> RtMidiOutput::OpenVirtual(MidiApi api, const std::string& portName,
                                                        OutputStatus& status) {
  const QuietStderr quiet;  // the libraries' own messages; ours come back in status
  auto port = Create(api, status);
  if (!port) return nullptr;
  std::unique_ptr<RtMidiOutput> output(new RtMidiOutput(std::move(port)));
  try {
    output->port_->openVirtualPort(portName);
  } catch (const RtMidiError& error) {
    output->errors_.text = error.getMessage();
  }
  if (!output->errors_.text.empty()) {
    status = OutputStatus::Failure("cannot open a virtual port: " + output->errors_.text);
    return nullptr;
  }
  status = OutputStatus::Ok();
  return output;
}

MidiApi RtMidiOutput::Api() const {
  return port_->getCurrentApi() == RtMidi::UNIX_JACK ? MidiApi::Jack : MidiApi::Alsa;
}

OutputStatus RtMidiOutput::Send(std::span<const uint8_t> message) {
  errors_.text.clear();
  errors_.sending = true;
  try {
    port_->sendMessage(message.data(), message.size());
    lastSend_ = std::chrono::steady_clock::now();
  } catch (const RtMidiError& error) {
    errors_.text = error.getMessage();
  }
  errors_.sending = false;
  if (!errors_.text.empty()) return OutputStatus::Failure(errors_.text);
  return OutputStatus::Ok();
}

}  // namespace tavlo::host::outputs
