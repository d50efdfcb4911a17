#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/PlayerProtocol.h"
#include "host/PlayerSegment.h"

namespace tavlo::host {

// One value the song may not change: a GS address (its three bytes) or a
// controller of a channel (128 for the program change), on port 0 (A) or 1.
struct PlayerLock {
  uint8_t kind = PlayerProtocol::Locks::kFree;
  uint8_t port = 0;
  uint8_t bytes[3] = {0, 0, 0};  // the address, or channel and controller
  uint8_t value = 0;             // the value held, as the editor set it
  // The same value locked: the value held does not count.
  bool SameValue(const PlayerLock& other) const {
    return kind == other.kind && port == other.port && bytes[0] == other.bytes[0] &&
           bytes[1] == other.bytes[1] && bytes[2] == other.bytes[2];
  }
  static constexpr uint8_t kProgram = 128;
};

// The table of locks in the player's segment (layout 3 on). The editor and
// kebri --unlock-all write it, the player reads it before the song's
// messages; a sequence word raised after each change tells it to read again.
class PlayerLocks {
 public:
  explicit PlayerLocks(const PlayerSegment& segment) : segment_(segment) {}
  bool Present() const;
  uint32_t Sequence() const;
  std::vector<PlayerLock> Entries() const;
  // False when the table is full (or absent); a lock held already is kept.
  bool Add(const PlayerLock& lock) const;
  void Remove(const PlayerLock& lock) const;
  bool Holds(const PlayerLock& lock) const;
  void Clear() const;

 private:
  size_t EntryAt(size_t index) const;
  // Entry index as it stands, free or not.
  PlayerLock EntryOf(size_t index) const;
  void Changed() const;

  const PlayerSegment& segment_;
};

}  // namespace tavlo::host
