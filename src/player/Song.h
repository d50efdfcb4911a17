#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavlo::player {

enum class SongPort : uint8_t { A = 0, B = 1 };

// What a song event sends: a whole channel message, an exclusive message
// from its F0h on, or the raw bytes of an F7h escape (an exclusive message
// continued, or bytes sent as they stand).
enum class SongEventKind : uint8_t { Message, Exclusive, Escape };

struct SongEvent {
  uint32_t tick = 0;
  SongPort port = SongPort::A;
  SongEventKind kind = SongEventKind::Message;
  uint32_t offset = 0;  // into Song::bytes
  uint32_t length = 0;
};

struct TempoChange {
  uint32_t tick = 0;
  uint32_t microsecondsPerQuarter = 500000;
};

struct TimeSignature {
  uint32_t tick = 0;
  uint8_t numerator = 4;
  uint8_t denominatorPower = 2;  // the denominator is 2 to this power
};

// A song (a Standard MIDI File or a sequencer song) as the player needs
// it: every track's sendable events merged in time order (equal ticks keep
// track order), and the tempo map and time signatures apart from them.
struct Song {
  int format = 0;
  // Ticks per quarter note; with SMPTE timing, 0 and the two fields below.
  uint32_t ticksPerQuarter = 0;
  uint8_t framesPerSecond = 0;  // 24, 25, 29 (29.97 drop-frame) or 30
  uint8_t ticksPerFrame = 0;
  int trackCount = 0;
  std::string title;  // the first track's name, as the file holds it
  std::vector<SongEvent> events;
  std::vector<uint8_t> bytes;
  std::vector<TempoChange> tempos;            // sorted by tick
  std::vector<TimeSignature> timeSignatures;  // sorted by tick
  uint32_t endTick = 0;                       // the last track's end of track
};

}  // namespace tavlo::player
