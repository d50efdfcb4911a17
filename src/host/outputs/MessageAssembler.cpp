/*
 * Collects a MIDI byte stream in message_ until a message is whole, and returns a view of it. Feed
 * sorts each byte by range: real-time, end of exclusive, other status, then data. Data goes to the
 * open exclusive message, to the open short message, or starts a new one under running status.
 */
#include "host/outputs/MessageAssembler.h"

namespace tavlo::host::outputs {

// The length counts the status byte; 0 means that no message can be built.
int MessageAssembler::ExpectedLength(uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 2;
    case 0xF0:
      break;
    default:
      return 3;
  }
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 2;
    case 0xF2:
      return 3;
    case 0xF6:
      return 1;
    default:
      return 0;  // F4h and F5h are undefined
  }
}

std::span<const uint8_t> MessageAssembler::Feed(uint8_t byte) {
  if (byte >= 0xF8) {
    // Kept apart from message_, so a message under way goes on undisturbed.
    single_ = byte;
    return {&single_, 1};
  }
  if (byte == 0xF7) {
    const bool complete = exclusive_ && !overlong_;
    // Like any system common status, a stray F7h ends running status too.
    runningStatus_ = 0;
    exclusive_ = false;
    expected_ = 0;
    if (!complete) {
      message_.clear();
      return {};
    }
    message_.push_back(byte);
    return message_;
  }
  if (byte >= 0x80) {
    // A status byte ends whatever was open; an unfinished message is lost.
    message_.clear();
    exclusive_ = false;
    overlong_ = false;
    expected_ = 0;
    if (byte == 0xF0) {
      runningStatus_ = 0;
      exclusive_ = true;
      message_.push_back(byte);
      return {};
    }
    runningStatus_ = byte < 0xF0 ? byte : 0;
    const int length = ExpectedLength(byte);
    if (length == 0) return {};
    message_.push_back(byte);
    expected_ = static_cast<size_t>(length);
    if (message_.size() == expected_) {
      expected_ = 0;
      return message_;
    }
    return {};
  }
  if (exclusive_) {
    // The excess is discarded but the message stays open, so that its remaining bytes are not
    // taken for other data; F7h then drops it.
    if (message_.size() >= kMaximumExclusiveLength)
      overlong_ = true;
    else
      message_.push_back(byte);
    return {};
  }
  if (expected_ == 0) {
    if (runningStatus_ == 0) return {};
    // After 90 3C 40, the bytes 3E 40 give 90 3E 40. The finished message is overwritten here, not
    // earlier, because the caller's span pointed to it.
    message_.assign(1, runningStatus_);
    expected_ = static_cast<size_t>(ExpectedLength(runningStatus_));
  }
  message_.push_back(byte);
  if (message_.size() == expected_) {
    expected_ = 0;
    return message_;
  }
  return {};
}

}  // namespace tavlo::host::outputs
