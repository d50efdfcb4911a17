#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace tavlo::host {

// Fields in shared memory that one thread writes and any reader takes from
// one moment: a sequence word beside them is odd while the writer changes
// them, and 0 until the first write.

// Writer side: write stores the fields (relaxed); the word goes odd before
// any of them changes and even again after. 0 stays "never written", also
// when the word comes round.
template <typename Write>
void WriteSequenced(std::atomic_ref<uint32_t> word, Write&& write) {
  const uint32_t before = word.load(std::memory_order_relaxed);
  word.store(before + 1, std::memory_order_relaxed);
  // The odd word is seen before any field changes.
  std::atomic_thread_fence(std::memory_order_release);
  write();
  word.store(before + 2 == 0 ? 2 : before + 2, std::memory_order_release);
}

// Reader side: read loads the fields (relaxed), again until no write came
// in between. The word they go with, or nullopt when the writer was busy
// through every try.
template <typename Read>
std::optional<uint32_t> ReadSequenced(std::atomic_ref<uint32_t> word, Read&& read) {
  constexpr int kTries = 64;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const uint32_t before = word.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    read();
    // The fields are read before the word is looked at again.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (word.load(std::memory_order_relaxed) == before) return before;
  }
  return std::nullopt;
}

}  // namespace tavlo::host
