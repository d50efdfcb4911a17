/*
 * Times composing a full text and graphics screen into a pixel buffer, loading the font, and
 * converting one UTF-8 line to CP932, each set up outside its timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/Compositor.h"
#include "host/Font.h"
#include "host/GraphicsPlane.h"
#include "host/TextEncoding.h"
#include "host/TextPlane.h"

namespace {

using namespace tavlo::host;

// A busy screen: every cell used, ASCII and double-byte text, a third of the
// rows in reverse video, over panels and stripes in all 16 colours.
void FillScreen(TextPlane& text, GraphicsPlane& graphics) {
  // Stripes are 8 lines high, so the 16 colours repeat every 128 lines.
  for (int y = 0; y < kScreenHeight; y += 8)
    graphics.FillRect(0, y, kScreenWidth - 1, y + 7, static_cast<uint8_t>((y / 8) % 16));
  for (int i = 0; i < 12; ++i) graphics.FillRect(i * 50, i * 30, i * 50 + 120, i * 30 + 60, 15 - i);
  // The modulo wraps the diagonal to the top once x reaches kScreenHeight.
  for (int x = 0; x < kScreenWidth; x += 3) graphics.SetPixel(x, x % kScreenHeight, 9);

  const std::string kanji = Utf8ToCp932("音色パラメータ設定　楽器");
  const std::string ascii = "Part 10 Level 127 Pan R63 Reverb 40 Chorus 0 ";
  for (int row = 0; row < kTextRows; ++row) {
    const std::string& source = row % 2 ? kanji : ascii;
    const bool reverse = row % 3 == 0;
    for (int column = 0; column < kTextColumns; ++column) {
      // One byte per cell: a double-byte character fills two neighbouring cells, and the modulo
      // repeats the text along the row.
      const auto c = static_cast<uint8_t>(source[column % source.size()]);
      // The first argument stays within 1 to 7; row 3, column 25 gives 1 + (3 + 2) % 7 = 6, in
      // reverse.
      text.Put(row, column, TextCell{c, TextAttribute::Make(1 + (row + column / 10) % 7, reverse)});
    }
  }
}

void BM_Compose(benchmark::State& state) {
  const auto font = Font::Load();
  TextPlane text;
  GraphicsPlane graphics;
  FillScreen(text, graphics);
  text.SetCursor({3, 10, true, 14, 15});
  std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
  for (auto _ : state) {
    Compose(text, graphics, *font, out);
    // Nothing reads the pixels, so these two calls keep the compiler from dropping the writes.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMicrosecond);

void BM_FontLoad(benchmark::State& state) {
  for (auto _ : state) {
    auto font = Font::Load();
    benchmark::DoNotOptimize(font.get());
  }
}
BENCHMARK(BM_FontLoad)->Unit(benchmark::kMillisecond);

// The program converts its own texts once at start-up, one short line each.
void BM_Utf8ToCp932Line(benchmark::State& state) {
  const std::string line = "パート 10 音色 Piano 1";
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToCp932(line));
}
BENCHMARK(BM_Utf8ToCp932Line);

}  // namespace
