#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tavlo::params {

inline constexpr int kDisplayBytes = 64;
using DisplayPattern = std::array<uint8_t, kDisplayBytes>;

// The message that puts the pattern on the module's dot display:
// F0 41 10 45 12 10 01 00, the 64 bytes, the checksum and F7 (74 bytes).
std::vector<uint8_t> DisplayMessage(const DisplayPattern& pattern);

}  // namespace tavlo::params
