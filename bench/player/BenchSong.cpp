// Writes a Standard MIDI File of a given number of note events for the
// player's bench: a tempo track and note tracks of running-status notes a
// few ticks apart, so that the tracks' events interleave.
//   bench_song EVENTS TRACKS FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Number(Bytes& out, uint32_t value) {
  uint8_t reversed[5];
  int n = 0;
  do reversed[n++] = value & 0x7F;
  while (value >>= 7);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(reversed[n] | (n ? 0x80 : 0)));
}

void Chunk(std::ofstream& file, const char* id, const Bytes& body) {
  const auto size = static_cast<uint32_t>(body.size());
  const uint8_t length[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8),
                             uint8_t(size)};
  file.write(id, 4).write(reinterpret_cast<const char*>(length), 4);
  file.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(size));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s EVENTS TRACKS FILE\n", argv[0]);
    return 64;
  }
  const long events = std::atol(argv[1]);
  const int tracks = std::atoi(argv[2]);
  if (events < 1 || tracks < 1 || tracks > 64) return 64;
  std::ofstream file(argv[3], std::ios::binary);
  const Bytes header{0, 1, 0, static_cast<uint8_t>(tracks + 1), 0x01, 0xE0};
  Chunk(file, "MThd", header);
  Chunk(file, "MTrk", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
  uint32_t seed = 1;
  for (int t = 0; t < tracks; ++t) {
    Bytes body{0x00, static_cast<uint8_t>(0xC0 | t % 16), static_cast<uint8_t>(t)};
    const long count = events / tracks + (t < events % tracks ? 1 : 0) - 1;
    body.reserve(static_cast<size_t>(count) * 4 + 16);
    for (long i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      Number(body, (seed >> 16) % 24);
      if (i == 0) body.push_back(static_cast<uint8_t>(0x90 | t % 16));
      body.push_back(static_cast<uint8_t>(36 + (i / 2) % 48));
      body.push_back(i % 2 ? 0 : 100);  // note-ons and, at velocity 0, their offs
    }
    for (uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) body.push_back(b);
    Chunk(file, "MTrk", body);
  }
  return file ? 0 : 1;
}
