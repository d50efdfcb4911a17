// Writes the songs of kebri's end-to-end tests and benchmark into a folder:
//   timing.mid  notes on two channels at known times, with a tempo change
//   held.mid    a chord held for four seconds on four channels, with sustain
//   dense.mid   16 channels of 32nd notes at 200 bpm for two minutes
//   gsdense.mid the same, with a part's cutoff by exclusive and a pan each step
//   click.mid   a wood block every 117-125 ms, after two seconds of quiet
#include <cstdio>
#include <fstream>
#include <string>

#include "e2e/ClickSong.h"
#include "gs/Checksum.h"
#include "player/SongBytes.h"

using namespace tavlo::player::testing;

namespace {

void Save(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes TrackOf(const Bytes& body) {
  Bytes all = body;
  Append(all, {0x00, 0xFF, 0x2F, 0x00});
  return Chunk("MTrk", all);
}

void Event(Bytes& body, uint32_t delta, const Bytes& event) {
  Append(body, VariableLength(delta));
  Append(body, event);
}

// Sixteen notes 120 ticks apart (62.5 ms at 120 bpm), alternating channels
// 1 and 2, each 60 ticks long; from the ninth note on at 240 bpm.
Bytes Timing() {
  Bytes tempo;
  Event(tempo, 0, Name("Timing"));
  Event(tempo, 0, Tempo(500000));
  Event(tempo, 8 * 120, Tempo(250000));
  Bytes notes;
  Event(notes, 0, {0xC0, 0x00});
  for (int i = 0; i < 16; ++i) {
    const auto channel = static_cast<uint8_t>(i % 2);
    const auto note = static_cast<uint8_t>(60 + i);
    Event(notes, i == 0 ? 0 : 60, {static_cast<uint8_t>(0x90 | channel), note, 0x64});
    Event(notes, 60, {static_cast<uint8_t>(0x80 | channel), note, 0x00});
  }
  Bytes file = Header(1, 2, 480);
  Append(file, TrackOf(tempo));
  Append(file, TrackOf(notes));
  return file;
}

Bytes Held() {
  Bytes body;
  Event(body, 0, Name("Held"));
  for (uint8_t c = 0; c < 4; ++c) {
    Event(body, 0, {static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(c * 8)});
    Event(body, 0, {static_cast<uint8_t>(0xB0 | c), 0x07, 0x64});
  }
  Event(body, 0, {0xB0, 0x40, 0x7F});
  for (uint8_t c = 0; c < 4; ++c)
    Event(body, 0, {static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(48 + 4 * c), 0x64});
  for (uint8_t c = 0; c < 4; ++c)
    Event(body, c == 0 ? 8 * 480 : 0,
          {static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(48 + 4 * c), 0});
  Event(body, 0, {0xB0, 0x40, 0x00});
  Bytes file = Header(0, 1, 480);
  Append(file, TrackOf(body));
  return file;
}

// Every 32nd note (60 ticks) each of the 16 channels plays a note of 30
// ticks: 16 note-ons and 16 note-offs every 37.5 ms.
// With gs, each step also sets a part's cutoff by exclusive and a
// channel's pan: the module's memory changes 27 times a second.
Bytes Dense(bool gs = false) {
  Bytes body;
  Event(body, 0, Name("Dense"));
  Event(body, 0, Tempo(300000));
  const int steps = 2 * 60 * 1000000 / (300000 / 8);
  for (int step = 0; step < steps; ++step) {
    if (gs) {
      const auto part = static_cast<uint8_t>(step % 16);
      const auto block = static_cast<uint8_t>(0x10 | (part == 9 ? 0 : part < 9 ? part + 1 : part));
      const auto value = static_cast<uint8_t>(14 + step % 100);
      const auto sum = static_cast<uint8_t>(0x40 + block + 0x32 + value);
      Event(body, 0,
            {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, block, 0x32, value,
             static_cast<uint8_t>((0x80 - (sum & 0x7F)) & 0x7F), 0xF7});
      Event(body, 0, {static_cast<uint8_t>(0xB0 | part), 0x0A, static_cast<uint8_t>(step % 128)});
    }
    for (uint8_t c = 0; c < 16; ++c)
      Event(body, 0,
            {static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(40 + c + step % 12), 0x50});
    for (uint8_t c = 0; c < 16; ++c)
      Event(body, c == 0 ? 30 : 0,
            {static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(40 + c + step % 12), 0});
    Append(body, VariableLength(30));
    Append(body, Meta(0x01, {'.'}));  // a text event, so each step lasts 60 ticks
  }
  Bytes file = Header(0, 1, 480);
  Append(file, TrackOf(body));
  return file;
}

// A tick is a millisecond (480 per quarter at 480 ms a quarter). Reverb
// and chorus levels are 0 (40 01 33 and 40 01 3A), so each click ends
// before the next.
Bytes Click() {
  Bytes body;
  Event(body, 0, Name("Click"));
  Event(body, 0, Tempo(480000));
  for (const uint8_t address : {0x33, 0x3A}) {
    Event(body, 0,
          {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, address, 0x00,
           tavlo::gs::ExclusiveChecksum(0x40u + 0x01u + address), 0xF7});
  }
  uint32_t wait = kClickStartMs;
  for (int i = 0; i < kClicks; ++i) {
    Event(body, wait, {0x99, 76, 0x7F});
    Event(body, 20, {0x89, 76, 0x00});
    wait = kClickGaps[i % 5] - 20;
  }
  Event(body, 500, Meta(0x01, {'.'}));
  Bytes file = Header(0, 1, 480);
  Append(file, TrackOf(body));
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 64;
  }
  const std::string folder = argv[1];
  Save(folder + "/timing.mid", Timing());
  Save(folder + "/held.mid", Held());
  Save(folder + "/dense.mid", Dense());
  Save(folder + "/gsdense.mid", Dense(true));
  Save(folder + "/click.mid", Click());
  return 0;
}
