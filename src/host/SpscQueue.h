#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace tavlo::host {

// A fixed ring of Capacity - 1 entries between exactly one producer thread
// and one consumer thread, without locks: the producer alone writes tail_,
// the consumer alone head_, and each publishes its index with release and
// reads the other's with acquire. Push never blocks; on a full ring it
// refuses the entry.
template <typename T, size_t Capacity>
class SpscQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                "the capacity is a power of two");

 public:
  // Producer side.
  bool Push(const T& value) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t next = (tail + 1) & (Capacity - 1);
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = value;
    tail_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side.
  bool Pop(T& value) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    value = slots_[head];
    head_.store((head + 1) & (Capacity - 1), std::memory_order_release);
    return true;
  }

 private:
  // Apart, so the two threads do not share the cache line they write.
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
  std::array<T, Capacity> slots_{};
};

}  // namespace tavlo::host
