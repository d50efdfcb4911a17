#include "midi/MessageText.h"

#include "gs/Exclusive.h"
#include "midi/ParameterTargets.h"

namespace tavlo::midi {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Letters sit 7 codes beyond the digits: 'A' and 'a' both give 0x41 - 0x30 - 7 = 10. Other
// characters can fall outside 0-15; a space gives -16.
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

char* PutHexPair(char* out, uint8_t byte) {
  out[0] = kHexDigits[byte >> 4];
  out[1] = kHexDigits[byte & 0x0F];
  out[2] = ' ';
  return out + 3;
}

}  // namespace

MessageText BytesToText(std::span<const uint8_t> bytes) {
  MessageText text(3 * bytes.size(), ' ');
  char* out = text.data();
  for (const uint8_t b : bytes) out = PutHexPair(out, b);
  return text;
}

// Written in place into a text sized beforehand: a value key sends one each
// time.
MessageText DataSetText(gs::Model model, gs::Address address, std::span<const uint8_t> data) {
  MessageText text(3 * gs::ExclusiveSize(data.size()), ' ');
  char* out = text.data();
  gs::PutExclusive(gs::Command::DataSet, model, address, data, gs::kDeviceId,
                   [&](uint8_t byte) { out = PutHexPair(out, byte); });
  return text;
}

// Non-hex characters are not rejected: they give whatever the digit
// arithmetic yields. A position past the end reads as digit 0.
int HexByteAt(std::string_view text, int position) {
  const auto at = [&](int p) -> int {
    if (p < 1 || static_cast<size_t>(p) > text.size()) return 0;
    return DigitValue(text[static_cast<size_t>(p - 1)]);
  };
  // The halves are joined by OR, so an out-of-range second digit can spill into the high half: "4
  // " gives 40h OR F0h = F0h.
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
  // Template 0 is the head of a GS data set with the first address byte.
  const std::array<uint8_t, 1> noData{};
  const MessageText message = DataSetText(gs::Model::Gs, gs::address::kMasterVolume, noData);
  entries[0] = message.substr(0, 3 * 6);
  for (size_t index = 1; index < entries.size(); ++index) {
    const ParameterTarget& target = kParameterTargets[index];
    switch (target.kind) {
      case ParameterTarget::Kind::Part: {
        // The block digit of part 10, 0, stands in for the part's.
        const auto bytes = gs::AddressBytes(gs::address::PartValue(9, target.partOffset));
        entries[index] = HexPair(bytes[1]) + HexPair(bytes[2]);
        break;
      }
      case ParameterTarget::Kind::PartialReserve:
      case ParameterTarget::Kind::System: {
        const auto bytes = gs::AddressBytes(target.address);
        entries[index] = HexPair(bytes[1]) + HexPair(bytes[2]);
        break;
      }
      case ParameterTarget::Kind::Channel:
        entries[index] = BytesToText(std::span(target.message).first(target.messageBytes));
        break;
      case ParameterTarget::Kind::None:
        entries[index].clear();
        break;
    }
  }
  PartBlockDigits.clear();
  for (int part = 0; part < kParts; ++part) PartBlockDigits += kHexDigits[gs::GsBlockOfPart(part)];
}

uint8_t MessageTemplates::FirstAddressByte() const {
  // Head has 15 characters and positions count from 1, so this reads the pair at 16, "40".
  return static_cast<uint8_t>(HexByteAt(entries[0], static_cast<int>(Head().size()) + 1));
}

}  // namespace tavlo::midi
