#include "host/ScreenDump.h"

#include "host/TextEncoding.h"

namespace tavlo::host {
namespace {

bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// One row as CP932 that decodes cleanly: controls become spaces, bytes that
// are no character on their own (a lone lead byte, 0x80, 0xA0, 0xFD-0xFF)
// become "?". Pairs are left for the converter, which marks any it cannot
// decode.
std::string RowBytes(const TextPlane& text, int row) {
  std::string bytes;
  bytes.reserve(kTextColumns);
  for (int column = 0; column < kTextColumns; ++column) {
    const uint8_t b = text.At(row, column).character;
    if (IsSjisLeadByte(b)) {
      if (column + 1 < kTextColumns && IsTrailByte(text.At(row, column + 1).character)) {
        bytes.push_back(static_cast<char>(b));
        bytes.push_back(static_cast<char>(text.At(row, ++column).character));
      } else {
        bytes.push_back('?');
      }
    } else if (b < 0x20 || b == 0x7F) {
      bytes.push_back(' ');
    } else if (b < 0x7F || (b >= 0xA1 && b <= 0xDF)) {
      bytes.push_back(static_cast<char>(b));
    } else {
      bytes.push_back('?');
    }
  }
  return bytes;
}

char AttributeChar(uint8_t attribute) {
  const int colour = attribute & TextAttribute::kColourMask;
  return static_cast<char>(((attribute & TextAttribute::kReverse) ? 'A' : '0') + colour);
}

}  // namespace

std::string TextDump(const TextPlane& text, int beeps) {
  std::string dump;
  dump.reserve(2 * kTextRows * (kTextColumns + 1) * 2);
  for (int row = 0; row < kTextRows; ++row) {
    dump += Cp932ToUtf8(RowBytes(text, row));
    dump.push_back('\n');
  }
  dump.push_back('\n');
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column)
      dump.push_back(AttributeChar(text.At(row, column).attribute));
    dump.push_back('\n');
  }
  dump += "beeps " + std::to_string(beeps) + "\n";
  return dump;
}

}  // namespace tavlo::host
