#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ExclusiveQueue.h"
#include "host/SpscQueue.h"
#include "host/outputs/OutputChoice.h"
#include "host/outputs/RtMidiPorts.h"

class RtMidiIn;

namespace tavlo::host {

// One short message of a MIDI keyboard (status and up to two data bytes).
struct MidiInputMessage {
  std::array<uint8_t, 3> bytes{};
  uint8_t size = 0;
};

// What an input is for: a MIDI keyboard's channel messages, a module's
// exclusive messages (its answers), or both when one port brings both.
struct InputRoles {
  bool channelMessages = true;
  // Where exclusive messages go; without one they are not taken.
  std::shared_ptr<ExclusiveQueue> exclusive;
};

// A MIDI input through an RtMidi port. RtMidi's thread only puts each short
// message into a lock-free queue (and each exclusive message into the
// roles' exclusive queue) and wakes the main loop; the main loop takes them
// out with Pop. Clock and active-sensing messages are never taken.
class MidiInput {
 public:
  static constexpr size_t kQueueSize = 1024;

  // Opens the input a choice of kind alsa:, jack:, port: or virtual[:NAME]
  // names; nothing, with the reason in status, when it cannot. wake runs on
  // RtMidi's thread after each message (it must be safe there).
  static std::unique_ptr<MidiInput> Open(const outputs::OutputChoice& choice,
                                         std::function<void()> wake, outputs::OutputStatus& status,
                                         InputRoles roles = {});
  // An input without a port, fed only through Receive (for tests).
  static std::unique_ptr<MidiInput> Detached(std::function<void()> wake, InputRoles roles = {});
  // Whether a choice names something an input can be.
  static bool IsInputChoice(const outputs::OutputChoice& choice);
  // The input ports the API offers now.
  static std::vector<std::string> PortNames(outputs::MidiApi api, outputs::OutputStatus& status);

  ~MidiInput();
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Main loop: the next message, false when none waits.
  bool Pop(MidiInputMessage& message) { return queue_.Pop(message); }
  // Messages lost because the main loop did not take them in time.
  uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

  // RtMidi's thread (and tests): one message in; only a channel message of
  // one to three bytes with data bytes below 80h is queued.
  void Receive(const uint8_t* bytes, size_t size);

 private:
  MidiInput(std::unique_ptr<RtMidiIn> port, std::function<void()> wake, InputRoles roles);
  static std::unique_ptr<MidiInput> OpenOn(outputs::MidiApi api,
                                           const outputs::OutputChoice& choice,
                                           std::function<void()> wake,
                                           outputs::OutputStatus& status, const InputRoles& roles);
  // Gathers an exclusive message that may come in pieces; true when the
  // bytes were part of one.
  bool ReceiveExclusive(const uint8_t* bytes, size_t size);

  std::unique_ptr<RtMidiIn> port_;
  std::function<void()> wake_;
  InputRoles roles_;
  std::vector<uint8_t> exclusive_;  // the exclusive message coming in, from F0h
  outputs::RtMidiErrors errors_;
  SpscQueue<MidiInputMessage, kQueueSize> queue_;
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace tavlo::host
