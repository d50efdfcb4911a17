#include "params/DisplayPattern.h"

#include "midi/MessageText.h"

namespace tavlo::params {

std::vector<uint8_t> DisplayMessage(const DisplayPattern& pattern) {
  std::vector<uint8_t> bytes = {0xF0, 0x41, 0x10, 0x45, 0x12, 0x10, 0x01, 0x00};
  int sum = 0x10 + 0x01 + 0x00;
  for (const uint8_t b : pattern) {
    bytes.push_back(b);
    sum += b;
  }
  bytes.push_back(static_cast<uint8_t>(midi::ExclusiveChecksum(sum)));
  bytes.push_back(0xF7);
  return bytes;
}

}  // namespace tavlo::params
