#include "midi/MessageText.h"

namespace tavlo::midi {

namespace {

// The stored lists the template table is read from; each entry gets a
// trailing space when loaded.
constexpr std::array<std::string_view, 4> kTemplateLists = {
    "F0 41 10 42 12 40,10 30,10 31,10 37,10 32,10 33,10 34,10 35,10 36,10 1A,10 1B,01 10",
    "C0 00,B0 07 64,B0 0A 40,B0 5B 40,B0 5D 00,B0 00 00 C0 00,B0 65 00 64 00 06 04",
    "10 02,01 30,01 32,01 33,01 34,01 35,01 38,01 3A,01 3B,01 3C",
    "01 3E,00 04",
};
constexpr std::string_view kBlockDigitList = "1,2,3,4,5,6,7,8,9,0,A,B,C,D,E,F";
constexpr char kHexDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
  int code = static_cast<unsigned char>(c);
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  int digit = code - 0x30;
  if (code >= 0x40) digit -= 7;
  return digit;
}

}  // namespace

std::string HexPair(int value) {
  const int byte = value & 0xFF;
  return {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F], ' '};
}

namespace {

void AppendHexPair(MessageText& text, uint8_t byte) {
  text += kHexDigits[byte >> 4];
  text += kHexDigits[byte & 0x0F];
  text += ' ';
}

}  // namespace

MessageText BytesToText(std::span<const uint8_t> bytes) {
  MessageText text;
  text.reserve(bytes.size() * 3);
  for (const uint8_t b : bytes) AppendHexPair(text, b);
  return text;
}

MessageText DataSet(std::string_view head, std::span<const uint8_t> address,
                    std::span<const uint8_t> data) {
  MessageText text;
  text.reserve(head.size() + 3 * (address.size() + data.size() + 2));
  text += head;
  int sum = 0;
  for (const auto bytes : {address, data})
    for (const uint8_t b : bytes) {
      AppendHexPair(text, b);
      sum += b;
    }
  AppendHexPair(text, ExclusiveChecksum(sum));
  text += "F7 ";
  return text;
}

// Non-hex characters are not rejected: they give whatever the digit
// arithmetic yields. A position past the end reads as digit 0.
int HexByteAt(std::string_view text, int position) {
  const auto at = [&](int p) -> int {
    if (p < 1 || static_cast<size_t>(p) > text.size()) return 0;
    return DigitValue(text[static_cast<size_t>(p - 1)]);
  };
  return ((at(position) << 4) & 0xFF) | (at(position + 1) & 0xFF);
}

// A final pair without its trailing space is not converted.
std::vector<uint8_t> TextToBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 3);
  while (text.size() > 2) {
    bytes.push_back(static_cast<uint8_t>(HexByteAt(text, 1)));
    text.remove_prefix(3);
  }
  return bytes;
}

void MessageTemplates::Load() {
  size_t index = 0;
  for (std::string_view list : kTemplateLists) {
    while (!list.empty() && index < entries.size()) {
      const size_t comma = list.find(',');
      entries[index++] = std::string(list.substr(0, comma)) + ' ';
      list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    }
  }
  PartBlockDigits.clear();
  for (const char c : kBlockDigitList)
    if (c != ',') PartBlockDigits += c;
}

uint8_t MessageTemplates::FirstAddressByte() const {
  return static_cast<uint8_t>(HexByteAt(entries[0], static_cast<int>(Head().size()) + 1));
}

}  // namespace tavlo::midi
