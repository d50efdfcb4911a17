// Writes a song of about a given number of note events for the player's
// bench: a Standard MIDI File of a tempo track and note tracks of
// running-status notes a few ticks apart, so that the tracks' events
// interleave; or, with --g36, a sequencer song of that many in loops.
//   bench_song [--g36] EVENTS TRACKS FILE
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "player/RcpBytes.h"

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

// Each track: 100 notes (a note-on and a note-off each) in a loop of 250
// in a loop of as many as it takes.
int WriteG36(long events, int tracks, const char* path) {
  using namespace tavlo::player::testing;
  const long perTrack = events / tracks;
  const auto outer = static_cast<uint16_t>(std::max<long>(1, (perTrack + 49999) / 50000));
  std::vector<RcpTrack> all;
  for (int t = 0; t < tracks; ++t) {
    RcpTrack track;
    track.channel = static_cast<uint8_t>(t % 16);
    track.events = {Command(0xF9), Command(0xF9)};
    for (int n = 0; n < 100; ++n)
      track.events.push_back(Note(static_cast<uint8_t>(36 + (n + t) % 48), 2, 1, 100));
    track.events.push_back(Command(0xF8, 0, 0, 250));
    track.events.push_back(Command(0xF8, 0, 0, outer));
    all.push_back(track);
  }
  const RcpBytes file = RcpFile(tavlo::player::RcpLayout::G36, {}, all);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--g36")
    return WriteG36(std::atol(argv[2]), std::atoi(argv[3]), argv[4]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s [--g36] EVENTS TRACKS FILE\n", argv[0]);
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
