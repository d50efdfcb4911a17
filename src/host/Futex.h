#pragma once

#include <chrono>
#include <cstdint>

namespace tavlo::host {

// Futexes on words of memory that two processes map (shared, not private
// ones), on the monotonic clock (steady_clock is that clock on Linux).

// Sleeps while *word holds expected, at most until the deadline.
void FutexWait(uint32_t* word, uint32_t expected, std::chrono::steady_clock::time_point deadline);
// Wakes every thread sleeping on word.
void FutexWake(uint32_t* word);

}  // namespace tavlo::host
