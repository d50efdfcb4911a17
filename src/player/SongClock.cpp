/*
 * Turns song ticks into microseconds, bar numbers and tempos, and times and bars back into ticks.
 * The constructor builds two tables, of tempo segments and bar segments, and a query finds the
 * last entry at or before its position and calculates from there. Both tables begin at zero and
 * rise strictly, so that entry is always found. The song's tempos and time signatures must come
 * sorted by tick, because the distances between them are unsigned.
 */
#include "player/SongClock.h"

#include <algorithm>

namespace tavlo::player {

SongClock::SongClock(const Song& song) : ticksPerQuarter_(song.ticksPerQuarter) {
  if (ticksPerQuarter_ == 0) {
    // SMPTE: a fixed number of ticks per second; 29 stands for 30000/1001.
    const uint64_t ticksPerFrame = std::max<uint8_t>(song.ticksPerFrame, 1);
    if (song.framesPerSecond == 29) {
      smpteNumerator_ = 1001000000ull;
      smpteDenominator_ = 30000ull * ticksPerFrame;
    } else {
      smpteNumerator_ = 1000000ull;
      smpteDenominator_ = std::max<uint64_t>(song.framesPerSecond, 1) * ticksPerFrame;
    }
  }
  segments_.push_back({0, 0, 500000});
  for (const TempoChange& change : song.tempos) {
    Segment& last = segments_.back();
    // A change on the tick of the last entry replaces its tempo, so the later of two on one tick
    // wins.
    if (change.tick == last.tick) {
      last.tempo = change.microsecondsPerQuarter;
      continue;
    }
    // With 480 ticks a quarter and a tempo of 500000, a change at tick 960 starts at 480000000,
    // which Microseconds divides by 480 to give 1000000.
    const uint64_t scaled =
        last.scaledStart + static_cast<uint64_t>(change.tick - last.tick) * last.tempo;
    segments_.push_back({change.tick, scaled, change.microsecondsPerQuarter});
  }

  // Bars: SMPTE songs count quarters at their first tempo.
  uint64_t quarter = ticksPerQuarter_;
  // At 25 frames of 40 ticks and a tempo of 500000, a quarter is 500000 * 1000 / 1000000 = 500
  // ticks.
  if (quarter == 0)
    quarter = std::max<uint64_t>(
        1, segments_.front().tempo * smpteDenominator_ / std::max<uint64_t>(smpteNumerator_, 1));
  const auto barLength = [quarter](const TimeSignature& signature) {
    // 6/8 at 480 ticks a quarter gives 6 * 480 * 4 >> 3 = 1440. The lower clamp keeps later
    // divisions by the bar length from dividing by zero.
    const uint64_t ticks = signature.numerator * quarter * 4 >> signature.denominatorPower;
    return static_cast<uint32_t>(std::clamp<uint64_t>(ticks, 1, UINT32_MAX));
  };
  bars_.push_back({0, 0, barLength(TimeSignature{})});
  for (const TimeSignature& signature : song.timeSignatures) {
    BarSegment& last = bars_.back();
    if (signature.tick == last.tick) {
      last.ticksPerBar = barLength(signature);
      continue;
    }
    const uint32_t elapsed = signature.tick - last.tick;
    // A bar cut short still counts as one: with bars of 1920 ticks, a signature at 2400 gives 1 +
    // 1 = 2, so bar 3 begins there.
    const uint32_t started = elapsed / last.ticksPerBar + (elapsed % last.ticksPerBar ? 1 : 0);
    bars_.push_back({signature.tick, last.firstBar + started, barLength(signature)});
  }
}

const SongClock::Segment& SongClock::SegmentAt(uint32_t tick) const {
  auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                [](uint32_t t, const Segment& s) { return t < s.tick; });
  return *(after - 1);
}

uint64_t SongClock::Microseconds(uint32_t tick) const {
  if (ticksPerQuarter_ == 0) return tick * smpteNumerator_ / smpteDenominator_;
  const Segment& segment = SegmentAt(tick);
  return (segment.scaledStart + static_cast<uint64_t>(tick - segment.tick) * segment.tempo) /
         ticksPerQuarter_;
}

uint32_t SongClock::TickAt(uint64_t microseconds) const {
  if (ticksPerQuarter_ == 0) {
    const uint64_t tick = microseconds * smpteDenominator_ / smpteNumerator_;
    return static_cast<uint32_t>(std::min<uint64_t>(tick, UINT32_MAX));
  }
  const uint64_t scaled = microseconds * ticksPerQuarter_;
  auto after = std::upper_bound(segments_.begin(), segments_.end(), scaled,
                                [](uint64_t s, const Segment& seg) { return s < seg.scaledStart; });
  const Segment& segment = *(after - 1);
  // Rounds down, as Microseconds does, so a round trip can land a tick early: at 480 and 500000,
  // tick 1 gives 1041, which comes back as tick 0.
  const uint64_t tick = segment.tick + (scaled - segment.scaledStart) / segment.tempo;
  return static_cast<uint32_t>(std::min<uint64_t>(tick, UINT32_MAX));
}

int SongClock::Bar(uint32_t tick) const {
  auto after = std::upper_bound(bars_.begin(), bars_.end(), tick,
                                [](uint32_t t, const BarSegment& b) { return t < b.tick; });
  const BarSegment& segment = *(after - 1);
  return static_cast<int>(segment.firstBar + (tick - segment.tick) / segment.ticksPerBar + 1);
}

uint64_t SongClock::StartOfBar(int bar) const {
  const auto index = static_cast<uint32_t>(std::max(bar, 1) - 1);
  auto after = std::upper_bound(bars_.begin(), bars_.end(), index,
                                [](uint32_t b, const BarSegment& s) { return b < s.firstBar; });
  const BarSegment& segment = *(after - 1);
  return segment.tick + uint64_t{index - segment.firstBar} * segment.ticksPerBar;
}

int SongClock::Tempo(uint32_t tick) const {
  const uint32_t tempo = SegmentAt(tick).tempo;
  // Half the divisor is added to round to the nearest: 700000 gives 86, from 85.7.
  return static_cast<int>((60000000ull + tempo / 2) / tempo);
}

uint64_t SongClock::NextChange(uint32_t tick) const {
  auto bar = std::upper_bound(bars_.begin(), bars_.end(), tick,
                              [](uint32_t t, const BarSegment& b) { return t < b.tick; });
  const BarSegment& segment = *(bar - 1);
  // Held in 64 bits because the end of a bar can lie beyond the largest 32-bit tick.
  uint64_t next = segment.tick +
                  uint64_t{(tick - segment.tick) / segment.ticksPerBar + 1} * segment.ticksPerBar;
  // A time signature inside a bar starts the next one early.
  if (bar != bars_.end()) next = std::min<uint64_t>(next, bar->tick);
  auto tempo = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                [](uint32_t t, const Segment& s) { return t < s.tick; });
  if (tempo != segments_.end()) next = std::min<uint64_t>(next, tempo->tick);
  return next;
}

}  // namespace tavlo::player
