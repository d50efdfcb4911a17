#include "host/Compositor.h"

#include <array>

namespace tavlo::host {
namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace

void Compose(const TextPlane& text, const GraphicsPlane& graphics, const Font& font,
             std::span<uint32_t> out) {
  std::array<uint32_t, 16> palette{};
  const bool sixteen = graphics.Mode() == ColourMode::Sixteen;
  for (int i = 0; i < 16; ++i)
    palette[i] = Rgb12ToRgb24(sixteen ? graphics.PaletteEntry(i) : GraphicsPlane::DigitalColour(i));
  const auto& pixels = graphics.Pixels();
  if (graphics.Shown()) {
    for (size_t i = 0; i < out.size() && i < pixels.size(); ++i) out[i] = palette[pixels[i]];
  } else {
    std::fill(out.begin(), out.end(), 0u);
  }

  // Paints one 8-pixel-wide slice of a cell; `bits` has bit 7 at the left.
  auto paint = [&](int row, int column, int line, uint8_t bits, uint8_t attribute) {
    const uint32_t colour = Rgb12ToRgb24(GraphicsPlane::DigitalColour(attribute & 7));
    const bool reverse = (attribute & TextAttribute::kReverse) != 0;
    uint32_t* dst = out.data() + (row * 16 + line) * kScreenWidth + column * 8;
    for (int x = 0; x < 8; ++x) {
      const bool on = (bits & (0x80 >> x)) != 0;
      if (on != reverse) dst[x] = colour;
    }
  };

  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = text.At(row, column);
      if (column + 1 < kTextColumns && IsLeadByte(cell.character) &&
          IsTrailByte(text.At(row, column + 1).character)) {
        // A pair the font has no glyph for shows as two blank cells rather
        // than a stray trail-byte character.
        const TextCell& next = text.At(row, column + 1);
        const Font::FullGlyph* glyph = font.FullWidth(cell.character, next.character);
        for (int line = 0; line < 16; ++line) {
          const uint16_t bits = glyph ? (*glyph)[line] : 0;
          paint(row, column, line, static_cast<uint8_t>(bits >> 8), cell.attribute);
          paint(row, column + 1, line, static_cast<uint8_t>(bits & 0xFF), next.attribute);
        }
        ++column;
        continue;
      }
      const Font::HalfGlyph& glyph = font.HalfWidth(cell.character);
      for (int line = 0; line < 16; ++line) paint(row, column, line, glyph[line], cell.attribute);
    }
  }

  const TextPlane::Cursor& cursor = text.GetCursor();
  if (cursor.shown && cursor.row >= 0 && cursor.row < kTextRows && cursor.column >= 0 &&
      cursor.column < kTextColumns) {
    const uint8_t attribute = text.At(cursor.row, cursor.column).attribute & 7;
    for (int line = cursor.firstLine; line <= cursor.lastLine && line < 16; ++line)
      if (line >= 0) paint(cursor.row, cursor.column, line, 0xFF, attribute);
  }
}

}  // namespace tavlo::host
