#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/PlayerProtocol.h"
#include "host/PlayerSegment.h"
#include "player/Song.h"

namespace tavlo::player {

// The tables the editor reads in the player's segment, for two ports: the
// note activity table (note and level per channel), the controller tables
// and the colour bytes, plus the title and the song path. Port B's entries
// follow port A's 16 channels by 32 bytes.
namespace detail {
namespace Table = host::PlayerProtocol::Table;
constexpr size_t TwoPortBase(int base) {
  return static_cast<size_t>(Table::EntryOffset(base, 0, 2, false));
}
}  // namespace detail

class PlayerTables {
 public:
  // Bases of the controller tables (two-port layout); each entry is at
  // base + 2 * channel (+ 32 for port B).
  static constexpr size_t kProgram = detail::TwoPortBase(detail::Table::kProgram);
  static constexpr size_t kBankLow = detail::TwoPortBase(detail::Table::kBankLow);
  static constexpr size_t kBankHigh = detail::TwoPortBase(detail::Table::kBankHigh);
  static constexpr size_t kVolume = detail::TwoPortBase(detail::Table::kVolume);
  static constexpr size_t kPan = detail::TwoPortBase(detail::Table::kPan);
  static constexpr size_t kModulation = detail::TwoPortBase(detail::Table::kModulation);
  static constexpr size_t kReverb = detail::TwoPortBase(detail::Table::kReverb);
  static constexpr size_t kExpression = detail::TwoPortBase(detail::Table::kExpression);
  static constexpr size_t kChorus = detail::TwoPortBase(detail::Table::kChorus);
  static constexpr size_t kBend = detail::TwoPortBase(detail::Table::kBend);
  static_assert(kBankLow == 0x040 && kBankHigh == 0x041 && kBend == 0x201);

  // Colour bytes: what a channel carries in the song.
  static constexpr uint8_t kColourUnused = 0;    // black: no message at all
  static constexpr uint8_t kColourControls = 5;  // magenta: settings, no notes
  static constexpr uint8_t kColourMelody = 2;    // green: notes
  static constexpr uint8_t kColourRhythm = 6;    // yellow: notes on channel 10

  // Takes the controller tables as they stand as its own.
  explicit PlayerTables(const host::PlayerSegment& segment);

  // Fills everything from the song: the title (CP932, cut whole and padded
  // with spaces to 66 bytes), the path, the colours, and the tables at the
  // values a module has after a GS reset.
  void Set(const Song& song, const std::string& songPath);
  // The controller tables at the values a module has after a GS reset.
  void ResetControllers();
  // Follows a channel message the song sends on a port.
  void Follow(SongPort port, std::span<const uint8_t> message);

  // A table entry someone else wrote (the editor writes its edits back), as
  // the channel message it stands for.
  struct WrittenBack {
    SongPort port;
    std::vector<uint8_t> message;
  };
  // The entries others wrote since the last look; a byte past 127 is no
  // data byte and is passed over.
  std::vector<WrittenBack> TakeWrittenBack();

  static std::string Title(const std::string& trackName);

 private:
  void Put(size_t base, SongPort port, int channel, uint8_t value);
  void PutController(SongPort port, int channel, int number, uint8_t value);
  static size_t At(size_t base, SongPort port, int channel);

  const host::PlayerSegment& segment_;
  // What this player last wrote into each controller table byte.
  std::array<uint8_t, host::PlayerProtocol::kControllerTableLength> written_{};
};

}  // namespace tavlo::player
