#include "host/Font.h"

#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/AtomicFile.h"

namespace tavlo::host {
namespace {

// Unifont's plane 0 is all a CP932 character can reach.
constexpr uint32_t kCodepoints = 0x10000;
constexpr uint32_t kWideFlag = 0x80000000u;

// Double-byte slots: lead 0x81-0x9F and 0xE0-0xFC, trail 0x40-0xFC.
constexpr int kTrailCount = 0xFC - 0x40 + 1;
constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
constexpr int kDoubleByteSlots = kLeadCount * kTrailCount;

int DoubleByteSlot(uint8_t lead, uint8_t trail) {
  int leadIndex;
  if (lead >= 0x81 && lead <= 0x9F) {
    leadIndex = lead - 0x81;
  } else if (lead >= 0xE0 && lead <= 0xFC) {
    leadIndex = lead - 0xE0 + (0x9F - 0x81 + 1);
  } else {
    return -1;
  }
  if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return -1;
  return leadIndex * kTrailCount + (trail - 0x40);
}

constexpr std::array<int8_t, 256> kHexValue = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = static_cast<int8_t>(10 + i);
    table['a' + i] = static_cast<int8_t>(10 + i);
  }
  return table;
}();

// Value of `digits` hex digits at p (the caller checked they are hex).
uint32_t HexNumber(const char* p, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i)
    v = v << 4 | static_cast<uint8_t>(kHexValue[static_cast<uint8_t>(p[i])]);
  return v;
}

bool AllHex(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (kHexValue[static_cast<uint8_t>(p[i])] < 0) return false;
  return true;
}

// CP932 single byte -> Unicode, or 0 for a byte with no glyph (controls,
// lead bytes, unused codes). 0x5C shows as the backslash, matching what the
// text conversions give for it.
uint32_t SingleByteCodepoint(uint8_t b) {
  if (b >= 0x20 && b <= 0x7E) return b;
  if (b >= 0xA1 && b <= 0xDF) return 0xFF61u + (b - 0xA1u);
  return 0;
}

bool IsBoxDrawing(uint32_t cp) { return cp >= 0x2500 && cp <= 0x259F; }

// For each plane-0 codepoint, where its hex digits start in the file (0 =
// no glyph), with kWideFlag set for a 16x16 glyph.
std::vector<uint32_t> IndexHexLines(std::string_view data) {
  std::vector<uint32_t> where(kCodepoints, 0);
  const char* const begin = data.data();
  const char* const end = begin + data.size();
  const char* p = begin;
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (eol == nullptr) eol = end;
    const char* lineEnd = eol;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    const char* colon =
        static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(lineEnd - p)));
    if (colon != nullptr && colon - p >= 1 && colon - p <= 4 &&
        AllHex(p, static_cast<size_t>(colon - p))) {
      const uint32_t cp = HexNumber(p, static_cast<int>(colon - p));
      const char* digits = colon + 1;
      const size_t length = static_cast<size_t>(lineEnd - digits);
      // The digits themselves are checked only for the glyphs used.
      if ((length == 32 || length == 64) && static_cast<size_t>(digits - begin) < kWideFlag) {
        where[cp] = static_cast<uint32_t>(digits - begin) | (length == 64 ? kWideFlag : 0);
      }
    }
    p = eol + 1;
  }
  return where;
}

Font::HalfGlyph DecodeHalf(const char* digits) {
  Font::HalfGlyph glyph{};
  for (int row = 0; row < 16; ++row)
    glyph[row] = static_cast<uint8_t>(HexNumber(digits + 2 * row, 2));
  return glyph;
}

Font::FullGlyph DecodeFull(const char* digits) {
  Font::FullGlyph glyph{};
  for (int row = 0; row < 16; ++row)
    glyph[row] = static_cast<uint16_t>(HexNumber(digits + 4 * row, 4));
  return glyph;
}

// A narrow Unifont glyph shown in a double-byte cell: box drawing is
// stretched so lines join, anything else is centred.
Font::FullGlyph WidenHalf(const Font::HalfGlyph& half, bool stretch) {
  Font::FullGlyph glyph{};
  for (int row = 0; row < 16; ++row) {
    uint16_t bits = 0;
    if (stretch) {
      for (int x = 0; x < 8; ++x)
        if (half[row] & (0x80 >> x)) bits |= static_cast<uint16_t>(0xC000 >> (2 * x));
    } else {
      bits = static_cast<uint16_t>(half[row] << 4);
    }
    glyph[row] = bits;
  }
  return glyph;
}

// CP932 double-byte code -> Unicode for every slot (0 = not a character),
// through one iconv descriptor.
std::vector<uint16_t> BuildDoubleByteTable() {
  std::vector<uint16_t> table(kDoubleByteSlots, 0);
  iconv_t cd = ::iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int leadIndex = 0; leadIndex < kLeadCount; ++leadIndex) {
    const int lead = leadIndex < 31 ? 0x81 + leadIndex : 0xE0 + (leadIndex - 31);
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      unsigned char out[8] = {};
      char* inPtr = in;
      size_t inLeft = 2;
      char* outPtr = reinterpret_cast<char*>(out);
      size_t outLeft = sizeof out;
      if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
          inLeft != 0 || sizeof out - outLeft != 4) {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        continue;
      }
      const uint32_t cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
      if (cp < kCodepoints)
        table[leadIndex * kTrailCount + (trail - 0x40)] = static_cast<uint16_t>(cp);
    }
  }
  ::iconv_close(cd);
  return table;
}

class GlyphTable final : public Font {
 public:
  GlyphTable() : full_(kDoubleByteSlots), present_(kDoubleByteSlots, 0) {}

  const HalfGlyph& HalfWidth(uint8_t character) const override { return half_[character]; }
  const FullGlyph* FullWidth(uint8_t lead, uint8_t trail) const override {
    const int slot = DoubleByteSlot(lead, trail);
    if (slot < 0 || !present_[slot]) return nullptr;
    return &full_[slot];
  }

  void SetHalf(uint8_t character, const HalfGlyph& glyph) { half_[character] = glyph; }
  void SetFull(int slot, const FullGlyph& glyph) {
    full_[slot] = glyph;
    present_[slot] = 1;
  }

 private:
  std::array<HalfGlyph, 256> half_{};
  std::vector<FullGlyph> full_;
  std::vector<uint8_t> present_;
};

constexpr Font::HalfGlyph kBuiltInAscii[] = {
#include "host/BuiltInFont.inc"
};

}  // namespace

std::unique_ptr<Font> Font::Load(const HostAccess& host) {
  if (const auto chosen = host.GetEnv("TAVLO_FONT"); chosen && !chosen->empty()) {
    if (auto font = LoadHexFile(*chosen)) return font;
    return BuiltIn();
  }
  for (const char* path : {"/usr/share/unifont/unifont_jp.hex", "/usr/share/unifont/unifont.hex"})
    if (auto font = LoadHexFile(path)) return font;
  return BuiltIn();
}

std::unique_ptr<Font> Font::LoadHexFile(const std::string& path) {
  // A font file is a few megabytes; a FIFO or device named by TAVLO_FONT is
  // refused without blocking.
  constexpr size_t kFontFileLimit = 64u << 20;
  std::string data;
  if (!ReadRegularFile(path, kFontFileLimit, data)) return nullptr;
  const std::vector<uint32_t> where = IndexHexLines(data);

  auto font = std::make_unique<GlyphTable>();
  bool any = false;
  for (int b = 0; b < 256; ++b) {
    const uint32_t cp = SingleByteCodepoint(static_cast<uint8_t>(b));
    if (cp == 0 || where[cp] == 0 || (where[cp] & kWideFlag)) continue;
    if (!AllHex(data.data() + where[cp], 32)) continue;
    font->SetHalf(static_cast<uint8_t>(b), DecodeHalf(data.data() + where[cp]));
    any = true;
  }

  const std::vector<uint16_t> unicode = BuildDoubleByteTable();
  for (int slot = 0; slot < kDoubleByteSlots; ++slot) {
    const uint32_t cp = unicode[slot];
    if (cp == 0 || where[cp] == 0) continue;
    const char* digits = data.data() + (where[cp] & ~kWideFlag);
    if (!AllHex(digits, (where[cp] & kWideFlag) ? 64 : 32)) continue;
    font->SetFull(slot, (where[cp] & kWideFlag) ? DecodeFull(digits)
                                                : WidenHalf(DecodeHalf(digits), IsBoxDrawing(cp)));
    any = true;
  }
  if (!any) return nullptr;
  // A file without ASCII still leaves the program readable.
  for (int c = 0x20; c <= 0x7E; ++c)
    if (where[c] == 0 || (where[c] & kWideFlag) || !AllHex(data.data() + where[c], 32))
      font->SetHalf(static_cast<uint8_t>(c), kBuiltInAscii[c - 0x20]);
  return font;
}

std::unique_ptr<Font> Font::BuiltIn() {
  auto font = std::make_unique<GlyphTable>();
  for (int c = 0x20; c <= 0x7E; ++c)
    font->SetHalf(static_cast<uint8_t>(c), kBuiltInAscii[c - 0x20]);
  return font;
}

}  // namespace tavlo::host
