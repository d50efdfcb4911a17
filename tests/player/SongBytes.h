/*
 * Builds the bytes of standard MIDI files for tests, from the inside out. Events with their deltas
 * become a track chunk, and track chunks are put behind a header chunk to make a whole file.
 * Nothing here checks its input, so the same helpers can write files that a reader has to refuse.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tavlo::player::testing {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& to, const Bytes& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// Keeps the low size bytes of the value, highest first, and drops what lies above them: 400000
// (61A80h) in 3 bytes is 06 1A 80.
inline Bytes BigEndian(uint32_t value, int size) {
  Bytes out;
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

// The low seven bits go last with the top bit clear, and each higher group goes in front with it
// set: 960 gives 87 40. Zero still gives one byte.
inline Bytes VariableLength(uint32_t value) {
  Bytes out{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  Append(out, BigEndian(static_cast<uint32_t>(body.size()), 4));
  Append(out, body);
  return out;
}

inline Bytes Header(uint16_t format, uint16_t tracks, uint16_t division) {
  Bytes body = BigEndian(format, 2);
  Append(body, BigEndian(tracks, 2));
  Append(body, BigEndian(division, 2));
  return Chunk("MThd", body);
}

// A track from (delta, event bytes) pairs, ended by end of track.
struct TimedEvent {
  uint32_t delta;
  Bytes bytes;
};
inline Bytes Track(const std::vector<TimedEvent>& events) {
  Bytes body;
  for (const TimedEvent& e : events) {
    Append(body, VariableLength(e.delta));
    Append(body, e.bytes);
  }
  Append(body, {0x00, 0xFF, 0x2F, 0x00});
  return Chunk("MTrk", body);
}

inline Bytes Meta(uint8_t type, const Bytes& data) {
  Bytes out{0xFF, type};
  Append(out, VariableLength(static_cast<uint32_t>(data.size())));
  Append(out, data);
  return out;
}

// A whole exclusive message (F0 ... F7) as a track's event: F0, the length, the rest.
inline Bytes Exclusive(const Bytes& message) {
  Bytes event{0xF0};
  // The length counts the closing F7 but not the leading F0, so the message must not be empty: F0
  // 7E 7F F7 becomes F0 03 7E 7F F7.
  Append(event, VariableLength(static_cast<uint32_t>(message.size() - 1)));
  event.insert(event.end(), message.begin() + 1, message.end());
  return event;
}
inline Bytes Name(const std::string& text) { return Meta(0x03, Bytes(text.begin(), text.end())); }
inline Bytes Tempo(uint32_t microsecondsPerQuarter) {
  return Meta(0x51, BigEndian(microsecondsPerQuarter, 3));
}

inline Bytes SongFile(uint16_t format, uint16_t division, std::initializer_list<Bytes> tracks) {
  Bytes out = Header(format, static_cast<uint16_t>(tracks.size()), division);
  for (const Bytes& track : tracks) Append(out, track);
  return out;
}

}  // namespace tavlo::player::testing
