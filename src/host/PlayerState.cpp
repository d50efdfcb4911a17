/*
 * Moves a small set of song values into and out of a segment, one 32-bit word per field.
 * Publishing and reading both first check that the segment holds the whole block, then access the
 * fields inside a callback tied to the same sequence word.
 */
#include "host/PlayerState.h"

#include <atomic>

#include "host/SequenceWord.h"

namespace tavlo::host {

void PlayerState::Publish(const Values& values) const {
  if (!segment_.Holds(kOffset, kSize)) return;
  WriteSequenced(Word(kSequenceOffset), [&] {
    Word(kBarOffset).store(values.bar, std::memory_order_relaxed);
    Word(kTempoOffset).store(values.tempo, std::memory_order_relaxed);
    Word(kVolumeOffset).store(values.volume, std::memory_order_relaxed);
    Word(kPausedOffset).store(values.paused ? 1 : 0, std::memory_order_relaxed);
  });
}

std::optional<PlayerState::Values> PlayerState::Read() const {
  if (!segment_.Holds(kOffset, kSize)) return std::nullopt;
  Values values;
  const auto sequence = ReadSequenced(Word(kSequenceOffset), [&] {
    // Narrowing keeps the low 16 bits, which loses nothing Publish stored from its uint16_t
    // fields.
    values.bar = static_cast<uint16_t>(Word(kBarOffset).load(std::memory_order_relaxed));
    values.tempo = static_cast<uint16_t>(Word(kTempoOffset).load(std::memory_order_relaxed));
    values.volume = static_cast<uint16_t>(Word(kVolumeOffset).load(std::memory_order_relaxed));
    values.paused = Word(kPausedOffset).load(std::memory_order_relaxed) != 0;
  });
  // 0: a player that has not written them yet.
  if (!sequence || *sequence == 0) return std::nullopt;
  return values;
}

}  // namespace tavlo::host
