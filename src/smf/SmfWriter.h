#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::smf {

// One track of a Standard MIDI File being written: events at ticks, in any
// order (equal ticks keep the order they were added in).
class SmfTrack {
 public:
  // A whole channel message, or an exclusive message from its F0h to its F7h.
  void Message(uint32_t tick, std::span<const uint8_t> message);
  // Bytes sent as they stand (an F7h escape).
  void Escape(uint32_t tick, std::span<const uint8_t> bytes);
  void Name(uint32_t tick, std::string_view name) { Meta(tick, 0x03, AsBytes(name)); }
  void Tempo(uint32_t tick, uint32_t microsecondsPerQuarter);
  void TimeSignature(uint32_t tick, int numerator, int denominatorPower);
  // The output port of the events after it (0: A, 1: B).
  void Port(uint32_t tick, int port);
  void Meta(uint32_t tick, uint8_t type, std::span<const uint8_t> data);
  // Where the track ends; the last event's tick when that is later.
  void EndAt(uint32_t tick) { end_ = tick; }

  // The whole "MTrk" chunk.
  std::vector<uint8_t> Chunk() const;

 private:
  struct Event {
    uint32_t tick;
    std::vector<uint8_t> bytes;  // as they follow the delta time
  };
  // An event of lead bytes, then the data's length and the data.
  void Counted(uint32_t tick, std::initializer_list<uint8_t> lead, std::span<const uint8_t> data);
  static std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
  std::vector<Event> events_;
  uint32_t end_ = 0;
};

// The file: "MThd" with the format, the track count and the ticks per
// quarter note, then the tracks.
std::string SmfFile(int format, uint16_t ticksPerQuarter, std::span<const SmfTrack> tracks);

// A variable-length quantity of the file (at most four bytes: 0FFFFFFFh).
void AppendVariableLength(std::vector<uint8_t>& out, uint32_t value);

}  // namespace tavlo::smf
