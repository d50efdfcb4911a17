#pragma once

#include <chrono>

#include "host/Clock.h"

namespace tavlo::host {

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  uint64_t Microseconds() const override;
  void Delay(uint64_t microseconds) override;
  bool Virtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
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
