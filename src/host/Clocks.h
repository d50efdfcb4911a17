#pragma once

#include <chrono>

#include "host/Clock.h"

namespace tavlo::host {

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()), due_(start_) {}
  uint64_t Microseconds() const override;
  // Sleeps (never spins). A run of delays shorter than the system's timer
  // slack, as port writes give, takes about their sum: what one sleep
  // overshoots is taken off the next.
  void Delay(uint64_t microseconds) override;
  bool Virtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point due_;
};

// Time that passes only through Delay: headless runs are deterministic.
class VirtualClock final : public Clock {
 public:
  uint64_t Microseconds() const override { return now_; }
  void Delay(uint64_t microseconds) override { now_ += microseconds; }
  bool Virtual() const override { return true; }

 private:
  uint64_t now_ = 0;
};

}  // namespace tavlo::host
