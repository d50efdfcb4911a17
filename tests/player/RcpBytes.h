#pragma once

// A small writer of the PC-98 sequencer's song files for the tests: the
// header fields the player reads, the track headers, and events in either
// layout (RCP/R36: 4 bytes, G18/G36: 6 bytes).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "player/RcpReader.h"

namespace tavlo::player::testing {

using RcpBytes = std::vector<uint8_t>;

struct RcpEvent {
  uint8_t code = 0;
  uint16_t step = 0;
  uint16_t gate = 0;     // or the first parameter
  uint8_t velocity = 0;  // or the second parameter
  // A continuation's payload: 2 bytes (RCP) or 5 (G36), in file order.
  RcpBytes payload{};
};

inline RcpEvent Note(uint8_t key, uint16_t step, uint16_t gate, uint8_t velocity) {
  return {key, step, gate, velocity};
}
inline RcpEvent Command(uint8_t code, uint8_t first = 0, uint8_t second = 0, uint16_t step = 0) {
  return {code, step, first, second};
}
// The measure repeat of the measure that starts at the track's event index.
inline RcpEvent Repeat(RcpLayout layout, size_t index) {
  if (layout == RcpLayout::Rcp) {
    const auto offset = static_cast<uint16_t>(0x2C + index * 4);
    return {0xFC, 0, static_cast<uint16_t>(offset & 0xFF), static_cast<uint8_t>(offset >> 8)};
  }
  return {0xFC, 0, static_cast<uint16_t>(0x30 + index), 0};
}

// An exclusive stream cut into the continuation events that carry it.
inline std::vector<RcpEvent> Continuations(RcpLayout layout, const RcpBytes& stream) {
  const size_t each = layout == RcpLayout::Rcp ? 2 : 5;
  std::vector<RcpEvent> out;
  for (size_t i = 0; i < stream.size(); i += each) {
    RcpEvent e{0xF7};
    for (size_t j = i; j < i + each; ++j) e.payload.push_back(j < stream.size() ? stream[j] : 0);
    out.push_back(e);
  }
  return out;
}

struct RcpTrack {
  uint8_t channel = 0;  // 00h-0Fh port A, 10h-1Fh port B, FFh none
  uint8_t key = 0;
  uint8_t stepBias = 0;
  uint8_t mute = 0;
  uint8_t rhythm = 0;
  std::vector<RcpEvent> events;
  bool ended = true;  // a track end command after the events
};

struct RcpHeader {
  std::string title;
  uint16_t timebase = 48;
  uint16_t tempo = 125;  // a tick of 10 ms at timebase 48
  uint8_t numerator = 4;
  uint8_t denominator = 4;
  uint8_t playBias = 0;
  std::string gsd;
  std::array<RcpBytes, 8> userExclusives{};
  int trackCount = -1;  // -1: as many as given
};

inline void PutLittle(RcpBytes& to, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    to[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

inline void PutText(RcpBytes& to, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) to[at + i] = static_cast<uint8_t>(text[i]);
}

inline RcpBytes EncodeEvent(RcpLayout layout, const RcpEvent& e) {
  if (layout == RcpLayout::Rcp) {
    if (!e.payload.empty()) return {e.code, 0, e.payload[0], e.payload[1]};
    return {e.code, static_cast<uint8_t>(e.step), static_cast<uint8_t>(e.gate), e.velocity};
  }
  if (!e.payload.empty()) {
    RcpBytes out{e.code};
    out.insert(out.end(), e.payload.begin(), e.payload.end());
    return out;
  }
  return {e.code,
          e.velocity,
          static_cast<uint8_t>(e.step & 0xFF),
          static_cast<uint8_t>(e.step >> 8),
          static_cast<uint8_t>(e.gate & 0xFF),
          static_cast<uint8_t>(e.gate >> 8)};
}

inline RcpBytes RcpFile(RcpLayout layout, const RcpHeader& header,
                        const std::vector<RcpTrack>& tracks) {
  const bool rcp = layout == RcpLayout::Rcp;
  RcpBytes file(rcp ? 0x586 : 0xC98, 0);
  PutText(file, 0, rcp ? "RCM-PC98V2.0(C)COME ON MUSIC\r\n" : "COME ON MUSIC RECOMPOSER RCP3.0");
  std::string title = header.title;
  title.resize(rcp ? 0x40 : 0x80, ' ');
  PutText(file, 0x20, title);
  const auto count = static_cast<uint32_t>(header.trackCount < 0 ? static_cast<int>(tracks.size())
                                                                 : header.trackCount);
  if (rcp) {
    file[0x1C0] = static_cast<uint8_t>(header.timebase & 0xFF);
    file[0x1E7] = static_cast<uint8_t>(header.timebase >> 8);
    file[0x1C1] = static_cast<uint8_t>(header.tempo);
    file[0x1C2] = header.numerator;
    file[0x1C3] = header.denominator;
    file[0x1C5] = header.playBias;
    PutText(file, 0x1D6, header.gsd);
    file[0x1E6] = static_cast<uint8_t>(count);
  } else {
    PutLittle(file, 0x208, count, 2);
    PutLittle(file, 0x20A, header.timebase, 2);
    PutLittle(file, 0x20C, header.tempo, 2);
    file[0x20E] = header.numerator;
    file[0x20F] = header.denominator;
    file[0x211] = header.playBias;
    PutText(file, 0x298, header.gsd);
  }
  const size_t exclusives = rcp ? 0x406 : 0xB18;
  for (size_t i = 0; i < header.userExclusives.size(); ++i) {
    RcpBytes data = header.userExclusives[i];
    data.resize(0x18, 0xF7);
    for (size_t j = 0; j < data.size(); ++j) file[exclusives + i * 0x30 + 0x18 + j] = data[j];
  }
  for (const RcpTrack& track : tracks) {
    const size_t lengthBytes = rcp ? 2 : 4;
    RcpBytes bytes(rcp ? 0x2C : 0x2E, 0);
    bytes[lengthBytes] = 1;
    bytes[lengthBytes + 1] = track.rhythm;
    bytes[lengthBytes + 2] = track.channel;
    bytes[lengthBytes + 3] = track.key;
    bytes[lengthBytes + 4] = track.stepBias;
    bytes[lengthBytes + 5] = track.mute;
    std::vector<RcpEvent> events = track.events;
    if (track.ended) events.push_back({0xFE});
    for (const RcpEvent& e : events) {
      const RcpBytes encoded = EncodeEvent(layout, e);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    PutLittle(bytes, 0, static_cast<uint32_t>(bytes.size()), static_cast<int>(lengthBytes));
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return file;
}

struct RcpSong {
  RcpHeader header;
  std::vector<RcpTrack> tracks;
};

// The song of every command the player sends something for, at 125 quarters
// a minute and 48 ticks each (10 ms a tick).
inline RcpSong EveryCommandSong(RcpLayout layout) {
  RcpSong song;
  song.header.title = "Every Command";
  song.header.userExclusives[0] = {0x41, 0x10, 0x42, 0x12, 0x83, 0x40, 0x00, 0x7F, 0x00, 0x84};
  song.header.userExclusives[1] = {0x41, 0x10, 0x42, 0x12, 0x83, 0x40, 0x1F, 0x80, 0x81, 0x84};
  RcpTrack track;
  track.channel = 0x01;
  auto& e = track.events;
  e.push_back(Command(0x90));
  e.push_back(Command(0x91, 0x15, 0x02));
  e.push_back(Command(0x98, 0x05, 0x64));
  for (const RcpEvent& c :
       Continuations(layout, {0x41, 0x10, 0x42, 0x12, 0x83, 0x40, 0x11, 0x82, 0x81, 0x84, 0xF7}))
    e.push_back(c);
  e.push_back(Command(0xDF, 0x10, 0x42));
  e.push_back(Command(0xDD, 0x40, 0x01));
  e.push_back(Command(0xDE, 0x30, 0x04));
  e.push_back(Command(0xE2, 0x10, 0x08));
  e.push_back(Command(0xEC, 0x05));
  e.push_back(Command(0xEB, 0x07, 0x64));
  e.push_back(Command(0xEA, 0x40));
  e.push_back(Command(0xED, 0x3C, 0x20));
  e.push_back(Command(0xEE, 0x00, 0x40));
  e.push_back(Note(0x3C, 24, 12, 0x64));
  e.push_back(Command(0xE7, 0x80));         // twice the tempo: 5 ms a tick
  e.push_back(Command(0xF6, 'h', 'i', 9));  // a comment, and its step is no step
  e.push_back(Command(0xF5, 0x11, 0, 9));
  e.push_back(Command(0xE5, 0x01));
  e.push_back(Note(0x3E, 24, 24, 0x50));
  e.push_back(Command(0xFD, 0, 0, 9));
  e.push_back(Command(0xE6, 0x12));  // port B, channel 2
  e.push_back(Note(0x40, 24, 10, 0x7F));
  song.tracks.push_back(track);
  return song;
}

}  // namespace tavlo::player::testing
