/*
 * Sends MIDI through an RtMidi port and turns its exceptions and callback errors into status
 * values. The open functions create a client, wrap it in an object whose errors_ receives the
 * callbacks, and only then open the port, so errors while opening are caught too. Send reuses
 * errors_ for each message and notes the time, which the destructor needs to give JACK time to
 * take the last one.
 */
#include "host/outputs/RtMidiOutput.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <utility>

#include "host/QuietStderr.h"

namespace tavlo::host::outputs {
using Opened = std::unique_ptr<RtMidiOutput>;

// The callback keeps the address of errors_, so this object must stay where it was built; it is
// handled through unique_ptr and cannot be copied.
RtMidiOutput::RtMidiOutput(std::unique_ptr<RtMidiOut> port) : port_(std::move(port)) {
  rtmidi::KeepErrors(*port_, errors_);
}

RtMidiOutput::~RtMidiOutput() {
  // JACK takes what was sent only at its next process cycle (tens of
  // milliseconds with a long period); closing the port sooner loses it.
  constexpr auto kFlush = std::chrono::milliseconds(200);
  if (port_->getCurrentApi() == RtMidi::UNIX_JACK) {
    const auto since = std::chrono::steady_clock::now() - lastSend_;
    // If the last message went out 50 ms ago, this waits the remaining 150 ms; after 200 ms or
    // more it does not wait.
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
  auto port = rtmidi::Create<RtMidiOut>(api, status);
  if (!port) return {};
  return rtmidi::PortNames(*port, status);
}

RtMidiOutput::Lister::Lister(MidiApi api) : api_(api) {}
RtMidiOutput::Lister::~Lister() = default;

// Failures are not reported: the caller gets an empty list, whether there are no ports or the API
// could not be reached.
std::vector<std::string> RtMidiOutput::Lister::Names() {
  const QuietStderr quiet;
  std::vector<std::string> names;
  OutputStatus status = OutputStatus::Ok();
  // The client is created at the first call and kept. It is created again only after a failed
  // creation or a failed listing.
  if (!port_) port_ = rtmidi::Create<RtMidiOut>(api_, status);
  if (!port_) return names;
  try {
    const unsigned count = port_->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port_->getPortName(i));
  } catch (const RtMidiError&) {
    port_.reset();  // made again at the next look
    // Names read before the failure are discarded, so a partial list is never returned.
    names.clear();
  }
  return names;
}

std::unique_ptr<RtMidiOutput> RtMidiOutput::OpenPort(MidiApi api, const std::string& nameContains,
                                                     OutputStatus& status) {
  // Default is not opened itself: the callback enters this function again with the API that
  // FirstApi hands it.
  if (api == MidiApi::Default)
    return rtmidi::FirstApi<Opened>(
        [&](MidiApi each, OutputStatus& result) { return OpenPort(each, nameContains, result); },
        status);
  const QuietStderr quiet;  // the libraries' own messages; ours come back in status
  auto port = rtmidi::Create<RtMidiOut>(api, status);
  if (!port) return nullptr;
  Opened output(new RtMidiOutput(std::move(port)));
  status = rtmidi::OpenNamedPort(*output->port_, api, nameContains, "output", output->errors_);
  // On failure the local output is destroyed on return, which closes whatever was opened.
  return status.IsOk() ? std::move(output) : nullptr;
}

std::unique_ptr<RtMidiOutput> RtMidiOutput::OpenVirtual(const std::string& portName,
                                                        OutputStatus& status) {
  return rtmidi::FirstApi<Opened>(
      [&](MidiApi api, OutputStatus& result) { return OpenVirtual(api, portName, result); },
      status);
}

// Makes one attempt on one API; the public overload passes it to FirstApi as the step to try.
std::unique_ptr<RtMidiOutput> RtMidiOutput::OpenVirtual(MidiApi api, const std::string& portName,
                                                        OutputStatus& status) {
  const QuietStderr quiet;  // the libraries' own messages; ours come back in status
  auto port = rtmidi::Create<RtMidiOut>(api, status);
  if (!port) return nullptr;
  Opened output(new RtMidiOutput(std::move(port)));
  status = rtmidi::OpenVirtualPort(*output->port_, portName, output->errors_);
  return status.IsOk() ? std::move(output) : nullptr;
}

MidiApi RtMidiOutput::Api() const {
  // Any API other than JACK is reported as ALSA.
  return port_->getCurrentApi() == RtMidi::UNIX_JACK ? MidiApi::Jack : MidiApi::Alsa;
}

OutputStatus RtMidiOutput::Send(std::span<const uint8_t> message) {
  // Text left from an earlier send would make this one look failed. The sending flag makes Keep
  // accept warnings as well, so a warning during a send becomes a failure.
  errors_.text.clear();
  errors_.sending = true;
  try {
    port_->sendMessage(message.data(), message.size());
    lastSend_ = std::chrono::steady_clock::now();
  } catch (const RtMidiError& error) {
    errors_.text = error.getMessage();
  }
  errors_.sending = false;
  // RtMidi hands errors to a registered callback instead of throwing them, so a sendMessage that
  // returns normally may still have failed.
  if (!errors_.text.empty()) return OutputStatus::Failure(errors_.text);
  return OutputStatus::Ok();
}

}  // namespace tavlo::host::outputs
