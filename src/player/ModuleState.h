#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gs/GsMemory.h"
#include "host/GsMemoryArea.h"
#include "player/ChannelState.h"

namespace tavlo::player {

// What one port's module holds, as a GS module keeps it: every exclusive
// and channel message the player sends it goes into a gs::GsMemory (the
// controllers that are part values, volume, pan and the two sends, into
// the parts that receive the channel; a bank select with the program change
// that follows it), and what changed is published in the segment.
class ModuleState {
 public:
  ModuleState(const host::GsMemoryArea& area, int port);

  // Takes a whole message as it goes out; publishes what it changed. True
  // when an exclusive changed a part's values (or reset them all).
  bool Follow(std::span<const uint8_t> message);
  // Whether the last message Follow took reset the module.
  bool WasReset() const { return wasReset_; }
  // Publishes the whole memory (a new song's start).
  void PublishAll() const;

  // The data sets that bring a module after a GS reset to what this one
  // holds, in order: system, parts and their controller assignment, then
  // (after the program changes, which bring a kit's map back) the drum maps.
  std::vector<Message> SetUp() const;
  std::vector<Message> DrumSetUp() const;
  // The value of a part-value controller (7, 10, 91, 93) as the first part
  // that receives the channel holds it, or -1 for any other controller or a
  // channel no part receives.
  int Controller(int channel, int number) const;
  // An exclusive as it goes out at the player's volume: the part levels it
  // sets scaled to percent (and its checksum made again), as controller 7
  // is; any other message as it is.
  static Message AtVolume(std::span<const uint8_t> message, int percent);
  // Every channel's part-value controllers as the module holds them (each a
  // control change; the player follows them after every part exclusive).
  using ControlChange = std::array<uint8_t, 3>;
  std::vector<ControlChange> PartControllers() const;
  // Its value after a GS reset.
  static int ControllerDefault(int number);

  const gs::GsMemory& Memory() const { return memory_; }

 private:
  void Publish(const gs::GsUpdate& update) const;
  void SetPartValue(int channel, gs::GsPart parameter, uint8_t value);
  static std::vector<Message> Differences(const gs::GsMemory& memory, bool drums);

  const host::GsMemoryArea* area_;
  int port_;
  gs::GsMemory memory_;
  // Bank select as sent, taken by the next program change (-1: none).
  std::array<int, 16> bank_{};
  bool wasReset_ = false;
};

}  // namespace tavlo::player
