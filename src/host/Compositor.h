#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/Font.h"
#include "host/GraphicsPlane.h"
#include "host/TextPlane.h"

namespace tavlo::host {

// Composes the screen as the hardware does: the text plane over the graphics
// plane. A glyph's pixels take the cell's colour and the rest shows the
// graphics; reverse video fills the cell with the colour and lets the glyph
// strokes show what lies beneath. out holds 640x400 pixels 0x00RRGGBB.
void Compose(const TextPlane& text, const GraphicsPlane& graphics, const Font& font,
             std::span<uint32_t> out);

// What a composed screen was composed from.
struct ComposedScreen {
  bool valid = false;
  TextPage text{};
  std::vector<uint8_t> pixels;
  std::array<uint64_t, GraphicsPlane::kBands> bandVersions{};
  std::array<uint16_t, 16> palette{};
  ColourMode mode = ColourMode::Sixteen;
  bool graphicsShown = true;
  TextPlane::Cursor cursor;
};

// The same into an out that shows `shown`, drawing again only the cells
// whose text, graphics or cursor changed since (everything after a palette
// or mode change); `shown` then describes the new screen. Returns the first
// text row drawn again and sets lastRow to the last (kTextRows and -1 when
// nothing changed).
int ComposeChanged(const TextPlane& text, const GraphicsPlane& graphics, const Font& font,
                   std::span<uint32_t> out, ComposedScreen& shown, int& lastRow);

// 0x00RRGGBB of a 12-bit palette value (each 4-bit channel times 17).
constexpr uint32_t Rgb12ToRgb24(uint16_t v) {
  return ((v >> 8 & 0xF) * 17u) << 16 | ((v >> 4 & 0xF) * 17u) << 8 | (v & 0xF) * 17u;
}

}  // namespace tavlo::host
