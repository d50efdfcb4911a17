/*
 * Opens MIDI inputs through RtMidi and sorts what arrives on them. Open picks the API for a
 * choice; OpenOn builds the input, hooks OnMessage to it and opens the port, after which RtMidi's
 * calls reach Receive. Receive offers the bytes to ReceiveExclusive first and queues what is left
 * only if it is a well-formed channel message. The half-gathered exclusive_ buffer has no lock, so
 * Receive must not run on two threads at once.
 */
#include "host/MidiInput.h"

#include <rtmidi/RtMidi.h>

#include "host/QuietStderr.h"

namespace tavlo::host {
namespace {

using outputs::MidiApi;
using outputs::OutputKind;
using outputs::OutputStatus;
using Opened = std::unique_ptr<MidiInput>;

// The port names the program's inputs show in the other programs' lists.
constexpr const char* kInputPortName = "TAVLO keyboard";
constexpr const char* kModulePortName = "TAVLO module";

void OnMessage(double, std::vector<unsigned char>* message, void* userData) {
  if (message != nullptr)
    static_cast<MidiInput*>(userData)->Receive(message->data(), message->size());
}

}  // namespace

MidiInput::MidiInput(std::unique_ptr<RtMidiIn> port, std::function<void()> wake, InputRoles roles)
    : port_(std::move(port)), wake_(std::move(wake)), roles_(std::move(roles)) {
  if (port_) outputs::rtmidi::KeepErrors(*port_, errors_);
}

MidiInput::~MidiInput() {
  if (!port_) return;
  try {
    // The callback holds a bare pointer to this object, so it is taken away before the port closes
    // and the members are destroyed.
    port_->cancelCallback();
    port_->closePort();
  } catch (const RtMidiError&) {
    // Nothing more can be done for a port that fails while closing.
  }
}

Opened MidiInput::Detached(std::function<void()> wake, InputRoles roles) {
  return Opened(new MidiInput(nullptr, std::move(wake), std::move(roles)));
}

bool MidiInput::IsInputChoice(const outputs::OutputChoice& choice) {
  switch (choice.kind) {
    case OutputKind::Alsa:
    case OutputKind::Jack:
    case OutputKind::Port:
    case OutputKind::Virtual:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> MidiInput::PortNames(MidiApi api, OutputStatus& status) {
  const QuietStderr quiet;  // the libraries' own messages; ours come back in status
  auto port = outputs::rtmidi::Create<RtMidiIn>(api, status);
  if (!port) return {};
  return outputs::rtmidi::PortNames(*port, status);
}

Opened MidiInput::Open(const outputs::OutputChoice& choice, std::function<void()> wake,
                       OutputStatus& status, InputRoles roles) {
  switch (choice.kind) {
    case OutputKind::Alsa:
      return OpenOn(MidiApi::Alsa, choice, std::move(wake), status, roles);
    case OutputKind::Jack:
      return OpenOn(MidiApi::Jack, choice, std::move(wake), status, roles);
    case OutputKind::Port:
    case OutputKind::Virtual:
      // The lambda may be called for more than one API, so it copies wake instead of moving it
      // away on the first try.
      return outputs::rtmidi::FirstApi<Opened>(
          [&](MidiApi api, OutputStatus& result) {
            return OpenOn(api, choice, wake, result, roles);
          },
          status);
    default:
      status = OutputStatus::Failure(
          "a MIDI input is alsa:NAME, jack:NAME, port:NAME or "
          "virtual[:NAME], not " +
          choice.Text());
      return nullptr;
  }
}

Opened MidiInput::OpenOn(MidiApi api, const outputs::OutputChoice& choice,
                         std::function<void()> wake, OutputStatus& status,
                         const InputRoles& roles) {
  const QuietStderr quiet;  // the libraries' own messages; ours come back in status
  auto port = outputs::rtmidi::Create<RtMidiIn>(api, status);
  if (!port) return nullptr;
  Opened input(new MidiInput(std::move(port), std::move(wake), roles));
  RtMidiIn& in = *input->port_;
  // Exclusive messages pass RtMidi's filter only when the roles give a queue for them; timing and
  // active sensing are filtered out either way.
  in.ignoreTypes(roles.exclusive == nullptr, true, true);
  // Set before the port opens, so no early message lands in RtMidi's own queue. The pointer stays
  // good when input is returned, since moving a unique_ptr does not move the object.
  in.setCallback(&OnMessage, input.get());
  if (choice.kind == OutputKind::Virtual) {
    const std::string name =
        choice.target.empty() || choice.target == outputs::OutputChoice::kDefaultVirtualName
            ? (roles.channelMessages ? kInputPortName : kModulePortName)
            : choice.target;
    status = outputs::rtmidi::OpenVirtualPort(in, name, input->errors_);
  } else {
    status = outputs::rtmidi::OpenNamedPort(in, api, choice.target, "input", input->errors_);
  }
  return status.IsOk() ? std::move(input) : nullptr;
}

// Needs at least one byte, which Receive checks first. F0 41 10 followed by 42 F7 in a second call
// is pushed as F0 41 10 42 F7.
bool MidiInput::ReceiveExclusive(const uint8_t* bytes, size_t size) {
  if (bytes[0] == 0xF0)
    exclusive_.assign(1, 0xF0);
  else if (exclusive_.empty())
    return false;
  for (size_t i = bytes[0] == 0xF0 ? 1 : 0; i < size; ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= 0xF8) continue;  // real-time bytes may come inside
    if (byte >= 0x80 && byte != 0xF7) {
      exclusive_.clear();  // cut short by another status: no whole message
      return true;
    }
    exclusive_.push_back(byte);
    // The length check also ends a message whose F7h never comes, so the buffer cannot keep
    // growing; what was gathered is pushed then as well.
    if (byte == 0xF7 || exclusive_.size() > ExclusiveQueue::kMaximumLength) {
      roles_.exclusive->Push(exclusive_);
      exclusive_.clear();
      return true;
    }
  }
  return true;
}

void MidiInput::Receive(const uint8_t* bytes, size_t size) {
  if (size == 0) return;
  if (roles_.exclusive && ReceiveExclusive(bytes, size)) return;
  // Running status is not expanded: 90 3C 40 passes, 3C 40 alone does not.
  if (!roles_.channelMessages || size > 3 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return;
  // A status byte among the data (a port may hand on a malformed event)
  // would reach the module as a message of its own, a reset among them.
  for (size_t i = 1; i < size; ++i)
    if (bytes[i] >= 0x80) return;
  MidiInputMessage message;
  for (size_t i = 0; i < size; ++i) message.bytes[i] = bytes[i];
  message.size = static_cast<uint8_t>(size);
  if (!queue_.Push(message)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (wake_) wake_();
}

}  // namespace tavlo::host
