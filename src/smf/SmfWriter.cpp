/*
 * Builds a Standard MIDI File in memory. The track methods encode an event's bytes without its
 * delta time and keep them with an absolute tick, so calls may come in any tick order. Chunk then
 * sorts the events, turns ticks into deltas and closes the track, and SmfFile puts the header
 * before the chunks.
 */
#include "smf/SmfWriter.h"

#include <algorithm>

namespace tavlo::smf {

namespace {

constexpr uint32_t kLargestQuantity = 0x0FFFFFFF;

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void AppendVariableLength(std::vector<uint8_t>& out, uint32_t value) {
  // Four groups of seven bits hold no more than this limit; a fifth would be written past the end
  // of groups.
  value = std::min(value, kLargestQuantity);
  uint8_t groups[4];
  int count = 0;
  // Groups are gathered lowest first and written highest first, with the top bit set on all but
  // the last: 200 becomes 81h 48h. Zero still gives one byte.
  do {
    groups[count++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

void SmfTrack::Message(uint32_t tick, std::span<const uint8_t> message) {
  if (message.empty()) return;
  // F0, the length of what follows it, then the rest with its F7.
  if (message[0] == 0xF0)
    Counted(tick, {0xF0}, message.subspan(1));
  else
    events_.push_back({tick, std::vector<uint8_t>(message.begin(), message.end())});
}

void SmfTrack::Escape(uint32_t tick, std::span<const uint8_t> bytes) {
  Counted(tick, {0xF7}, bytes);
}

void SmfTrack::Meta(uint32_t tick, uint8_t type, std::span<const uint8_t> data) {
  Counted(tick, {0xFF, type}, data);
}

void SmfTrack::Counted(uint32_t tick, std::initializer_list<uint8_t> lead,
                       std::span<const uint8_t> data) {
  std::vector<uint8_t> bytes(lead);
  // The count covers the data alone, not the lead bytes.
  AppendVariableLength(bytes, static_cast<uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  events_.push_back({tick, std::move(bytes)});
}

void SmfTrack::Tempo(uint32_t tick, uint32_t microsecondsPerQuarter) {
  std::vector<uint8_t> data;
  // Three bytes keep the low 24 bits: 500000 is written as 07h A1h 20h.
  AppendBigEndian(data, microsecondsPerQuarter, 3);
  Meta(tick, 0x51, data);
}

void SmfTrack::TimeSignature(uint32_t tick, int numerator, int denominatorPower) {
  // 24 clocks a metronome click, eight 32nds a quarter.
  const uint8_t data[] = {static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominatorPower),
                          24, 8};
  Meta(tick, 0x58, data);
}

void SmfTrack::Port(uint32_t tick, int port) {
  const uint8_t data[] = {static_cast<uint8_t>(port)};
  Meta(tick, 0x21, data);
}

std::vector<uint8_t> SmfTrack::Chunk() const {
  std::vector<const Event*> order;
  order.reserve(events_.size());
  for (const Event& event : events_) order.push_back(&event);
  // Stable, so events on one tick keep the order in which they were added. Rising ticks also keep
  // the unsigned deltas below from wrapping.
  std::stable_sort(order.begin(), order.end(),
                   [](const Event* a, const Event* b) { return a->tick < b->tick; });
  std::vector<uint8_t> body;
  uint32_t now = 0;
  for (const Event* event : order) {
    AppendVariableLength(body, event->tick - now);
    now = event->tick;
    body.insert(body.end(), event->bytes.begin(), event->bytes.end());
  }
  // An end before the last event counts as that event's tick: after an event at 480, an end at 960
  // gives a delta of 480 and one at 240 gives 0.
  AppendVariableLength(body, std::max(end_, now) - now);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
  AppendBigEndian(chunk, static_cast<uint32_t>(body.size()), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

std::string SmfFile(int format, uint16_t ticksPerQuarter, std::span<const SmfTrack> tracks) {
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  // The header's length: three fields of two bytes.
  AppendBigEndian(file, 6, 4);
  AppendBigEndian(file, static_cast<uint32_t>(format), 2);
  AppendBigEndian(file, static_cast<uint32_t>(tracks.size()), 2);
  AppendBigEndian(file, ticksPerQuarter, 2);
  for (const SmfTrack& track : tracks) {
    const std::vector<uint8_t> chunk = track.Chunk();
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return {file.begin(), file.end()};
}

}  // namespace tavlo::smf
