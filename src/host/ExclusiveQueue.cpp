/*
 * Passes whole system exclusive messages from Push to Pop in arrival order under one mutex,
 * counting in dropped_ those refused for their framing, their length or a full queue.
 */
#include "host/ExclusiveQueue.h"

namespace tavlo::host {

void ExclusiveQueue::Push(std::span<const uint8_t> message) {
  const bool framed = message.size() >= 2 && message.front() == 0xF0 && message.back() == 0xF7;
  if (!framed || message.size() > kMaximumLength) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    if (messages_.size() >= kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    messages_.emplace_back(message.begin(), message.end());
  }
  // Runs with mutex_ released, so a wake_ that leads to a Pop need not wait for this call.
  if (wake_) wake_();
}

bool ExclusiveQueue::Pop(std::vector<uint8_t>& message) {
  const std::lock_guard lock(mutex_);
  if (messages_.empty()) return false;
  message = std::move(messages_.front());
  messages_.pop_front();
  return true;
}

void ExclusiveQueue::Clear() {
  const std::lock_guard lock(mutex_);
  messages_.clear();
}

}  // namespace tavlo::host
