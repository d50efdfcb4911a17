// A device model's byte stream, as the program or a broken driver may write
// it, through the message assembler: only whole messages may come out.
#include <cstddef>
#include <cstdint>

#include "host/outputs/MessageAssembler.h"

using tavlo::host::outputs::MessageAssembler;

namespace {

// The length a channel or system message has by its status byte; 0 for an
// exclusive message, whose length is open. F4h, F5h and F7h never start one.
size_t LengthOf(uint8_t status) {
  if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
  switch (status) {
    case 0xF0:
      return 0;
    case 0xF1:
    case 0xF3:
      return 2;
    case 0xF2:
      return 3;
    case 0xF4:
    case 0xF5:
    case 0xF7:
      __builtin_trap();
    default:
      return 1;
  }
}

void Check(std::span<const uint8_t> message) {
  if (message.empty()) return;
  if (message[0] < 0x80) __builtin_trap();
  for (size_t i = 1; i < message.size(); ++i) {
    const bool endOfExclusive = message[0] == 0xF0 && i + 1 == message.size();
    if (endOfExclusive ? message[i] != 0xF7 : message[i] >= 0x80) __builtin_trap();
  }
  const size_t expected = LengthOf(message[0]);
  if (expected == 0) {
    if (message.size() < 2 || message.size() > MessageAssembler::kMaximumExclusiveLength + 1)
      __builtin_trap();
  } else if (message.size() != expected) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MessageAssembler assembler;
  for (size_t i = 0; i < size; ++i) Check(assembler.Feed(data[i]));
  return 0;
}
