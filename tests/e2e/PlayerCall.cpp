// Calls one service of the running player, as the editor does:
//   player_call AX DX [BYTE...]   (hexadecimal; the bytes go with 29h)
// prints the answer's AX in hexadecimal, or exits 1 when no player answers.
//   player_call --round-trips N   N calls of 10h; prints the round trips'
//                                 median and 99th percentile in microseconds
//   player_call --gs-memory PORT  the module's memory the player publishes
//                                 for port 0 (A) or 1, in hexadecimal
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/GsMemoryArea.h"
#include "midi/PlayerLink.h"

int main(int argc, char** argv) {
  tavlo::midi::PlayerLink link;
  link.Detect();
  if (!link.Resident()) {
    std::fprintf(stderr, "no player\n");
    return 1;
  }
  if (argc == 3 && std::string(argv[1]) == "--round-trips") {
    const int count = std::atoi(argv[2]);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (!link.CallPlayer(0x1000, 0)) return 1;
      times.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(times.begin(), times.end());
    std::printf("round trip p50 %.1f us, p99 %.1f us over %d calls\n", times[times.size() / 2],
                times[times.size() * 99 / 100], count);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--gs-memory") {
    const tavlo::host::GsMemoryArea area(*link.Segment());
    if (!area.Present()) return 1;
    const int port = std::atoi(argv[2]) & 1;
    uint8_t bytes[tavlo::host::GsMemoryArea::kChunkBytes];
    for (size_t chunk = 0; chunk < area.kChunks; ++chunk) {
      uint32_t count = 0;
      if (!area.ReadChunk(port, chunk, bytes, count)) return 1;
      for (size_t i = 0; i < area.ChunkSize(chunk); ++i)
        std::printf("%02X%c", bytes[i], i % 32 == 31 ? '\n' : ' ');
    }
    std::printf("\n");
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s AX DX [BYTE...] | --round-trips N\n", argv[0]);
    return 64;
  }
  const auto ax = static_cast<uint16_t>(std::strtoul(argv[1], nullptr, 16));
  const auto dx = static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 16));
  std::optional<uint16_t> answer;
  if (argc > 3) {
    std::vector<uint8_t> bytes;
    for (int i = 3; i < argc; ++i)
      bytes.push_back(static_cast<uint8_t>(std::strtoul(argv[i], nullptr, 16)));
    if (link.SendThrough(bytes)) answer = 0;
  } else {
    answer = link.CallPlayer(ax, dx);
  }
  if (!answer) return 1;
  std::printf("%04X\n", *answer);
  return 0;
}
