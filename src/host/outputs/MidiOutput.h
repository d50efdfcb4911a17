#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace tavlo::host::outputs {

// The result of an output operation: errors are values, never exceptions.
class OutputStatus {
 public:
  static OutputStatus Ok() { return OutputStatus(); }
  static OutputStatus Failure(std::string message) { return OutputStatus(std::move(message)); }

  bool IsOk() const { return !failed_; }
  const std::string& Message() const { return message_; }

 private:
  OutputStatus() = default;
  explicit OutputStatus(std::string message) : message_(std::move(message)), failed_(true) {}

  std::string message_;
  bool failed_ = false;
};

// A host MIDI output. It takes whole messages only: a channel or system
// message with its status byte, or an exclusive message from F0h to F7h.
class MidiOutput {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~MidiOutput() = default;
  virtual OutputStatus Send(std::span<const uint8_t> message) = 0;
  // Sends a message for the time it was meant for, called at about that
  // time. An output that can place it at that time exactly (JACK's frames,
  // the synthesizer's audio stream) does, a fixed latency later; the
  // others send it now.
  virtual OutputStatus Send(std::span<const uint8_t> message, TimePoint /*meant*/) {
    return Send(message);
  }
  // Sends what is still pending and ends the output; a failure on the way
  // (one no later Send can report any more) comes back here.
  virtual OutputStatus Finish() { return OutputStatus::Ok(); }
};

}  // namespace tavlo::host::outputs
