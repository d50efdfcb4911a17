#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tavlo::host {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;

enum class ColourMode { Eight, Sixteen };

// The 640x400 graphics plane: one palette index per pixel and a palette of
// 16 entries of 12-bit RGB (0xRGB). In the 8-colour mode the indices 0-7
// show the fixed digital colours and the palette is not used.
class GraphicsPlane {
 public:
  // Bands of 16 lines (a text row each) count their own changes, so that
  // what shows the plane compares only the bands that were drawn in.
  static constexpr int kBandHeight = 16;
  static constexpr int kBands = kScreenHeight / kBandHeight;

  GraphicsPlane() : pixels_(kScreenWidth * kScreenHeight, 0) { ResetPalette(); }

  void SetPixel(int x, int y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    uint8_t& pixel = pixels_[y * kScreenWidth + x];
    if (pixel == (colour & 0x0F)) return;
    pixel = colour & 0x0F;
    ++version_;
    ++bandVersions_[y / kBandHeight];
  }
  uint8_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    return pixels_[y * kScreenWidth + x];
  }
  // Fills the rectangle between two corners (inclusive), clipped to the plane.
  void FillRect(int x1, int y1, int x2, int y2, uint8_t colour);
  void Clear(uint8_t colour = 0);

  void SetPaletteEntry(int index, uint16_t rgb12) {
    if (index < 0 || index > 15) return;
    palette_[index] = rgb12 & 0x0FFF;
    ++version_;
  }
  uint16_t PaletteEntry(int index) const { return palette_[index & 0x0F]; }
  // The default colours: 0-7 as the colour numbers, 8-15 their lighter forms.
  void ResetPalette();

  void SetMode(ColourMode mode) {
    mode_ = mode;
    ++version_;
  }
  ColourMode Mode() const { return mode_; }

  // The plane is switched off while the command processor runs.
  void SetShown(bool shown) {
    shown_ = shown;
    ++version_;
  }
  bool Shown() const { return shown_; }

  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  uint64_t Version() const { return version_; }
  uint64_t BandVersion(int band) const { return bandVersions_[band]; }

  // 12-bit RGB of the fixed digital colour c (0-7) in the colour numbering.
  static uint16_t DigitalColour(int c);

 private:
  std::vector<uint8_t> pixels_;
  std::array<uint16_t, 16> palette_{};
  ColourMode mode_ = ColourMode::Sixteen;
  bool shown_ = true;
  uint64_t version_ = 0;
  std::array<uint64_t, kBands> bandVersions_{};
};

}  // namespace tavlo::host
