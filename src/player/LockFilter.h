#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/PlayerLocks.h"
#include "player/ChannelState.h"

namespace tavlo::player {

// Keeps the song from changing the values locked in the segment: a locked
// controller (or program change) of a channel is dropped, and an exclusive
// that writes a locked address goes out without it, its other values
// re-packed in data sets of their own, each with its checksum.
class LockFilter {
 public:
  explicit LockFilter(const host::PlayerSegment& segment) : locks_(segment) {}

  // Whether a channel message of the song goes out.
  bool Passes(int port, std::span<const uint8_t> message);
  // What goes out for an exclusive of the song: itself, the data sets of
  // its values not locked, or nothing.
  std::vector<Message> Exclusive(int port, std::span<const uint8_t> message);
  // After the song reset the module (GS reset, GM on): the locked values of
  // a port sent again at the values held, data sets first.
  std::vector<Message> Held(int port);

 private:
  void Look();

  host::PlayerLocks locks_;
  std::vector<host::PlayerLock> entries_;
  uint32_t sequence_ = 0;
  bool anyAddress_ = false;
};

}  // namespace tavlo::player
