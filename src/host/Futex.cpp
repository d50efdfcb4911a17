/*
 * Puts threads to sleep on a 32-bit word and wakes them, through the raw Linux futex system call.
 */
#include "host/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace tavlo::host {

// The wait's result is dropped, so a wake, a timeout, a signal and a word that already differed
// look alike: callers must look at the word again.
void FutexWait(uint32_t* word, uint32_t expected, std::chrono::steady_clock::time_point deadline) {
  // FUTEX_WAIT_BITSET takes an absolute time; 2.5 s becomes tv_sec 2, tv_nsec 500000000.
  const auto since = deadline.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds.count());
  until.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
  ::syscall(SYS_futex, word, FUTEX_WAIT_BITSET, expected, &until, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void FutexWake(uint32_t* word) {
  ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace tavlo::host
