#pragma once

#include <cstdint>

namespace tavlo::gs {

// The Roland checksum of an exclusive message: with it, the sum of the
// address and data bytes is 0 in seven bits; (-sum) AND 7Fh.
constexpr uint8_t ExclusiveChecksum(unsigned sum) {
  return static_cast<uint8_t>((0u - sum) & 0x7Fu);
}

}  // namespace tavlo::gs
