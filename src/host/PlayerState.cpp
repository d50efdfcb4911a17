#include "host/PlayerState.h"

#include <atomic>

namespace tavlo::host {
namespace {

constexpr int kReadTries = 64;

}  // namespace

void PlayerState::Publish(const Values& values) const {
  if (!segment_.Holds(kOffset, kSize)) return;
  const uint32_t sequence = Word(kSequenceOffset).load(std::memory_order_relaxed);
  Word(kSequenceOffset).store(sequence + 1, std::memory_order_relaxed);
  // The odd word is seen before any field changes.
  std::atomic_thread_fence(std::memory_order_release);
  Word(kBarOffset).store(values.bar, std::memory_order_relaxed);
  Word(kTempoOffset).store(values.tempo, std::memory_order_relaxed);
  Word(kVolumeOffset).store(values.volume, std::memory_order_relaxed);
  Word(kPausedOffset).store(values.paused ? 1 : 0, std::memory_order_relaxed);
  // 0 stays "never written", also when the word comes round.
  const uint32_t next = sequence + 2 == 0 ? 2 : sequence + 2;
  Word(kSequenceOffset).store(next, std::memory_order_release);
}

std::optional<PlayerState::Values> PlayerState::Read() const {
  if (!segment_.Holds(kOffset, kSize)) return std::nullopt;
  for (int attempt = 0; attempt < kReadTries; ++attempt) {
    const uint32_t before = Word(kSequenceOffset).load(std::memory_order_acquire);
    if (before == 0) return std::nullopt;
    if (before % 2 != 0) continue;
    Values values;
    values.bar = static_cast<uint16_t>(Word(kBarOffset).load(std::memory_order_relaxed));
    values.tempo = static_cast<uint16_t>(Word(kTempoOffset).load(std::memory_order_relaxed));
    values.volume = static_cast<uint16_t>(Word(kVolumeOffset).load(std::memory_order_relaxed));
    values.paused = Word(kPausedOffset).load(std::memory_order_relaxed) != 0;
    // The fields are read before the word is looked at again.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (Word(kSequenceOffset).load(std::memory_order_relaxed) == before) return values;
  }
  return std::nullopt;
}

}  // namespace tavlo::host
