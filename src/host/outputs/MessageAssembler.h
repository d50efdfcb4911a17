#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavlo::host::outputs {

// Turns a device's byte stream into whole messages: a status byte starts a
// message, F0h..F7h frames an exclusive message, running status is written
// out in full, and real-time bytes pass through at once, even inside an
// exclusive message. Stray data bytes and interrupted messages are dropped,
// so a half message never reaches a sound module.
class MessageAssembler {
 public:
  // An exclusive message longer than this is dropped.
  static constexpr size_t kMaximumExclusiveLength = 65536;

  // Takes one byte; returns the message it completes, or an empty span.
  // The span stays valid until the next call.
  std::span<const uint8_t> Feed(uint8_t byte);

 private:
  static int ExpectedLength(uint8_t status);

  std::vector<uint8_t> message_;
  uint8_t single_ = 0;
  uint8_t runningStatus_ = 0;
  size_t expected_ = 0;  // bytes of the open channel or common message
  bool exclusive_ = false;
  bool overlong_ = false;
};

}  // namespace tavlo::host::outputs
