// Reads a recording of click.mid (a 16-bit PCM WAV file, as jack_rec
// writes it) and checks that every click starts within a tolerance of its
// time in the song, the whole recording's latency aside:
//   click_onsets FILE.wav [TOLERANCE_MS]
// Prints each click's error; exit status 0 when all are within it, 1 when
// not (or when clicks are missing), 2 when the file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/ClickSong.h"

namespace {

uint32_t Little(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.wav [TOLERANCE_MS]\n", argv[0]);
    return 2;
  }
  const double tolerance = argc > 2 ? std::atof(argv[2]) / 1000 : 0.001;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string wav{std::istreambuf_iterator<char>(in), {}};
  if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) {
    std::fprintf(stderr, "%s is no WAV file\n", argv[1]);
    return 2;
  }
  int channels = 0, bits = 0;
  double rate = 0;
  std::vector<double> level;  // the loudest channel of each frame
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = Little(wav, at + 4, 4);
    if (wav.compare(at, 4, "fmt ") == 0 && size >= 16) {
      channels = static_cast<int>(Little(wav, at + 10, 2));
      rate = Little(wav, at + 12, 4);
      bits = static_cast<int>(Little(wav, at + 22, 2));
    } else if (wav.compare(at, 4, "data") == 0 && bits == 16 && channels > 0) {
      const size_t end = std::min<size_t>(wav.size(), at + 8 + size);
      for (size_t frame = at + 8; frame + 2 * static_cast<size_t>(channels) <= end;
           frame += 2 * static_cast<size_t>(channels)) {
        double loudest = 0;
        for (int c = 0; c < channels; ++c)
          loudest = std::max(
              loudest,
              std::abs(static_cast<int16_t>(Little(wav, frame + 2 * static_cast<size_t>(c), 2)) /
                       32768.0));
        level.push_back(loudest);
      }
    }
    at += 8 + size + (size & 1);
  }
  if (level.empty() || rate <= 0) {
    std::fprintf(stderr, "%s holds no 16-bit sound\n", argv[1]);
    return 2;
  }
  // A click starts where the sound first reaches a fifth of the loudest
  // after 50 ms below it.
  const double threshold = 0.2 * *std::max_element(level.begin(), level.end());
  const auto quiet = static_cast<size_t>(0.05 * rate);
  std::vector<double> onsets;
  size_t below = quiet;
  for (size_t i = 0; i < level.size(); ++i) {
    if (level[i] < threshold) {
      ++below;
      continue;
    }
    if (below >= quiet) onsets.push_back(static_cast<double>(i) / rate);
    below = 0;
  }
  std::printf("%zu clicks found, %d in the song\n", onsets.size(), kClicks);
  if (onsets.size() != static_cast<size_t>(kClicks)) return 1;
  std::vector<double> errors;
  double ideal = 0;
  for (int i = 0; i < kClicks; ++i) {
    errors.push_back(onsets[static_cast<size_t>(i)] - onsets[0] - ideal);
    ideal += kClickGaps[i % 5] / 1000.0;
  }
  std::vector<double> sorted = errors;
  std::sort(sorted.begin(), sorted.end());
  const double latency = sorted[sorted.size() / 2];
  double worst = 0;
  for (int i = 0; i < kClicks; ++i) {
    const double error = errors[static_cast<size_t>(i)] - latency;
    worst = std::max(worst, std::abs(error));
    std::printf("click %2d at %8.4f s: %+.3f ms\n", i, onsets[static_cast<size_t>(i)],
                error * 1000);
  }
  std::printf("largest error %.3f ms (tolerance %.3f ms)\n", worst * 1000, tolerance * 1000);
  return worst <= tolerance ? 0 : 1;
}
