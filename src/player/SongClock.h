#pragma once

#include <cstdint>
#include <vector>

#include "player/Song.h"

namespace tavlo::player {

// The song's time: ticks to microseconds through the tempo map, and bar
// numbers from the time signatures, all in integer arithmetic. Each time is
// computed from the start of its tempo segment, so no rounding adds up.
class SongClock {
 public:
  explicit SongClock(const Song& song);

  uint64_t Microseconds(uint32_t tick) const;
  // The tick that is playing at a time from the song's start.
  uint32_t TickAt(uint64_t microseconds) const;
  // 1 for the first bar. A time signature that comes inside a bar starts a
  // new bar there.
  int Bar(uint32_t tick) const;
  // The first tick of a bar (1 for the first); a bar past the last one the
  // bar segments reach is counted on in the last segment's bar length.
  uint64_t StartOfBar(int bar) const;
  // Quarter notes per minute, rounded (120 for SMPTE-timed songs without a
  // tempo).
  int Tempo(uint32_t tick) const;
  // The first tick after this one where a bar begins or the tempo changes.
  uint64_t NextChange(uint32_t tick) const;

 private:
  struct Segment {
    uint32_t tick;
    uint64_t scaledStart;  // microseconds times the ticks per quarter
    uint32_t tempo;
  };
  struct BarSegment {
    uint32_t tick;
    uint32_t firstBar;  // counted from 0
    uint32_t ticksPerBar;
  };
  const Segment& SegmentAt(uint32_t tick) const;

  uint32_t ticksPerQuarter_;
  uint64_t smpteNumerator_ = 0;    // microseconds = tick * numerator / denominator
  uint64_t smpteDenominator_ = 1;  // for SMPTE-timed songs
  std::vector<Segment> segments_;
  std::vector<BarSegment> bars_;
};

}  // namespace tavlo::player
