#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/PlayerSegment.h"
#include "player/Song.h"

namespace tavlo::player {

// The tables the editor reads in the player's segment, for two ports: the
// note activity table (note and level per channel), the controller tables
// and the colour bytes, plus the title and the song path. Port B's entries
// follow port A's 16 channels by 32 bytes.
class PlayerTables {
 public:
  // Bases of the controller tables (two-port layout); each entry is at
  // base + 2 * channel (+ 32 for port B).
  static constexpr size_t kProgram = 0x000;
  static constexpr size_t kBankLow = 0x040;   // controller 32
  static constexpr size_t kBankHigh = 0x041;  // controller 0
  static constexpr size_t kVolume = 0x080;
  static constexpr size_t kPan = 0x0C0;
  static constexpr size_t kModulation = 0x100;  // the first side bar
  static constexpr size_t kReverb = 0x140;
  static constexpr size_t kExpression = 0x180;
  static constexpr size_t kChorus = 0x1C0;
  static constexpr size_t kBend = 0x201;  // pitch bend, high byte halved: the second side bar

  // Colour bytes: what a channel carries in the song.
  static constexpr uint8_t kColourUnused = 0;    // black: no message at all
  static constexpr uint8_t kColourControls = 5;  // magenta: settings, no notes
  static constexpr uint8_t kColourMelody = 2;    // green: notes
  static constexpr uint8_t kColourRhythm = 6;    // yellow: notes on channel 10

  explicit PlayerTables(const host::PlayerSegment& segment) : segment_(segment) {}

  // Fills everything from the song: the title (CP932, cut whole and padded
  // with spaces to 66 bytes), the path, the colours, and the tables at the
  // values a module has after a GS reset.
  void Set(const Song& song, const std::string& songPath) const;
  // Follows a channel message the song sends on a port.
  void Follow(SongPort port, std::span<const uint8_t> message) const;

  static std::string Title(const std::string& trackName);

 private:
  void Put(size_t base, SongPort port, int channel, uint8_t value) const;
  void PutController(SongPort port, int channel, int number, uint8_t value) const;

  const host::PlayerSegment& segment_;
};

}  // namespace tavlo::player
