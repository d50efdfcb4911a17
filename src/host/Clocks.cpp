#include "host/Clocks.h"

#include <thread>

namespace tavlo::host {

uint64_t RealClock::Microseconds() const {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void RealClock::Delay(uint64_t microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

}  // namespace tavlo::host
