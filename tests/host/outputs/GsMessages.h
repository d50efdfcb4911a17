#pragma once

#include <cstdint>
#include <vector>

namespace tavlo::host::outputs {

// A GS data set (F0 41 dev 42 12 address data checksum F7).
inline std::vector<uint8_t> GsDataSet(uint8_t a1, uint8_t a2, uint8_t a3,
                                      const std::vector<uint8_t>& data, uint8_t device = 0x10) {
  std::vector<uint8_t> message = {0xF0, 0x41, device, 0x42, 0x12, a1, a2, a3};
  unsigned sum = a1 + a2 + a3;
  for (uint8_t byte : data) {  // one at a time: GCC 12 misreads a range insert here
    message.push_back(byte);
    sum += byte;
  }
  message.push_back(static_cast<uint8_t>((0x80 - (sum & 0x7F)) & 0x7F));
  message.push_back(0xF7);
  return message;
}

}  // namespace tavlo::host::outputs
