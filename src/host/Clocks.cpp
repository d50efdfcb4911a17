#include "host/Clocks.h"

#include <thread>

namespace tavlo::host {
namespace {

// Oversleep older than this is not credited: the program did other work in
// between, and its next delay should be a delay again.
constexpr std::chrono::microseconds kLongestCredit{1000};

}  // namespace

uint64_t RealClock::Microseconds() const {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void RealClock::Delay(uint64_t microseconds) {
  const auto now = std::chrono::steady_clock::now();
  if (due_ < now - kLongestCredit) due_ = now;
  due_ += std::chrono::microseconds(microseconds);
  if (due_ > now) std::this_thread::sleep_until(due_);
}

}  // namespace tavlo::host
