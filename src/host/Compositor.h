#pragma once

#include <cstdint>
#include <span>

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

// 0x00RRGGBB of a 12-bit palette value (each 4-bit channel times 17).
constexpr uint32_t Rgb12ToRgb24(uint16_t v) {
  return ((v >> 8 & 0xF) * 17u) << 16 | ((v >> 4 & 0xF) * 17u) << 8 | (v & 0xF) * 17u;
}

}  // namespace tavlo::host
