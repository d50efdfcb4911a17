#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace tavlo::host {

// Whole exclusive messages on their way from a module to the main loop. The
// producers are other threads (a MIDI input's, the built-in synthesizer's
// loader) and the main loop itself (the built-in synthesizer answering
// while a message is sent), so a lock guards it; the main loop takes the
// messages out with Pop.
class ExclusiveQueue {
 public:
  // A module's answers come a block at a time: room for every packet of a
  // whole read with plenty to spare.
  static constexpr size_t kCapacity = 512;
  // Longer messages are no answer of a module; they are dropped.
  static constexpr size_t kMaximumLength = 4096;

  // wake runs after each message that was kept (on the producer's thread).
  explicit ExclusiveQueue(std::function<void()> wake = {}) : wake_(std::move(wake)) {}

  // Any thread: one whole message, F0h to F7h. A full queue, a message too
  // long or one not framed as exclusive is dropped and counted.
  void Push(std::span<const uint8_t> message);
  // Main loop: the oldest message, false when none waits.
  bool Pop(std::vector<uint8_t>& message);
  // Throws away whatever waits (a late answer of an earlier read).
  void Clear();
  uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<std::vector<uint8_t>> messages_;
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace tavlo::host
