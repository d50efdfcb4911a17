/*
 * Changes the plane's pixels and palette and counts the changes, so that a viewer can compare
 * counters instead of pixels. Drawing raises version_ and the counters of the bands it touched; a
 * palette reset raises version_ alone, since the pixel indices stay the same.
 */
#include "host/GraphicsPlane.h"

#include <algorithm>

namespace tavlo::host {

void GraphicsPlane::FillRect(int x1, int y1, int x2, int y2, uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  // A box over what it shows already (the monitor's redrawn bars) is no
  // change to show.
  const auto value = static_cast<uint8_t>(colour & 0x0F);
  // Rows are compared only until the first one that differs; from there on every row is written
  // and counted. version_ thus rises at most once a call, but a band's counter rises once per
  // written row: filling rows 10 to 20 of a differing colour adds 6 to band 0 and 5 to band 1.
  bool changed = false;
  for (int y = y1; y <= y2; ++y) {
    auto row = pixels_.begin() + y * kScreenWidth;
    if (!changed && std::all_of(row + x1, row + x2 + 1, [&](uint8_t p) { return p == value; }))
      continue;
    if (!changed) ++version_;
    changed = true;
    std::fill(row + x1, row + x2 + 1, value);
    ++bandVersions_[y / kBandHeight];
  }
}

// Unlike FillRect, this counts as a change even when the plane already has the colour.
void GraphicsPlane::Clear(uint8_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), static_cast<uint8_t>(colour & 0x0F));
  ++version_;
  for (uint64_t& band : bandVersions_) ++band;
}

// Bit 0 of c is blue, bit 1 green and bit 2 red, so 5 gives 0xF0F. Higher bits are dropped: 9
// gives the same as 1.
uint16_t GraphicsPlane::DigitalColour(int c) {
  static constexpr std::array<uint16_t, 8> kColours = {0x000, 0x00F, 0x0F0, 0x0FF,
                                                       0xF00, 0xF0F, 0xFF0, 0xFFF};
  return kColours[c & 7];
}

void GraphicsPlane::ResetPalette() {
  for (int i = 0; i < 8; ++i) palette_[i] = DigitalColour(i);
  // Lighter forms of 1-7 for 9-15; 8 is grey.
  palette_[8] = 0x777;
  static constexpr std::array<uint16_t, 7> kLight = {0x77F, 0x7F7, 0x7FF, 0xF77,
                                                     0xF7F, 0xFF7, 0xFFF};
  for (int i = 0; i < 7; ++i) palette_[9 + i] = kLight[i];
  ++version_;
}

}  // namespace tavlo::host
