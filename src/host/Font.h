#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/HostAccess.h"

namespace tavlo::host {

// The PC-9801 character generator, from GNU Unifont: 8x16 glyphs for the
// single-byte characters, 16x16 for the CP932 double-byte ones.
class Font {
 public:
  using HalfGlyph = std::array<uint8_t, 16>;   // 16 rows, bit 7 = left pixel
  using FullGlyph = std::array<uint16_t, 16>;  // 16 rows, bit 15 = left pixel

  // Reads /usr/share/unifont/unifont_jp.hex, then unifont.hex; with neither
  // a small built-in ASCII set. TAVLO_FONT (of host) names another .hex file.
  static std::unique_ptr<Font> Load(const HostAccess& host = HostAccess::System());
  static std::unique_ptr<Font> LoadHexFile(const std::string& path);
  static std::unique_ptr<Font> BuiltIn();

  virtual ~Font() = default;
  // Glyph of a single-byte CP932 character (ASCII and half-width kana).
  virtual const HalfGlyph& HalfWidth(uint8_t character) const = 0;
  // Glyph of a double-byte CP932 character; nullptr when there is none.
  virtual const FullGlyph* FullWidth(uint8_t lead, uint8_t trail) const = 0;
};

}  // namespace tavlo::host
