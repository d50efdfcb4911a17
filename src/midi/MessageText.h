#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gs/AddressMap.h"
#include "gs/Checksum.h"

namespace tavlo::midi {

// A message text: each byte as two upper-case hex digits and a space, the
// last byte included ("F0 41 10 ... F7 ").
using MessageText = std::string;

using gs::ExclusiveChecksum;
// Two hex digits of (value AND FFh) and a space.
std::string HexPair(int value);
// The text of a data set of the module to a model's address (device 10h).
MessageText DataSetText(gs::Model model, gs::Address address, std::span<const uint8_t> data);
MessageText BytesToText(std::span<const uint8_t> bytes);
// The byte at a 1-based position, read with the original's digit arithmetic.
int HexByteAt(std::string_view text, int position);
std::vector<uint8_t> TextToBytes(std::string_view text);

// The 31 message templates by parameter index, each ending in a space, and
// the block digit of every part (part 10 is block 0, 11-16 are A-F).
struct MessageTemplates {
  std::array<std::string, 31> entries;
  std::string PartBlockDigits;  // character p-1 belongs to part p
  void Load();
  char BlockDigit(int part) const { return PartBlockDigits[part - 1]; }
  // "F0 41 10 42 12 ": entry 0 without the first address byte, which follows it.
  std::string_view Head() const { return std::string_view(entries[0]).substr(0, 15); }
  uint8_t FirstAddressByte() const;
};

inline constexpr std::array<uint8_t, 11> kGsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                                     0x00, 0x7F, 0x00, 0x41, 0xF7};

}  // namespace tavlo::midi
