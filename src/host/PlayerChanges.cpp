/*
 * Lets a process sleep until another one raises a counter in shared memory, with a futex on the
 * counter and a second word counting the sleepers. ChangeWatch moves that wait to its own thread:
 * Start arms it for one count, Run sleeps and calls wake_, and Stop returns once the thread has
 * let go of the segment.
 */
#include "host/PlayerChanges.h"

#include "host/Futex.h"
#include "host/PlayerProtocol.h"

namespace tavlo::host {
namespace {

constexpr size_t kChange = PlayerProtocol::kChangeOffset;
constexpr size_t kWaiters = PlayerProtocol::kChangeWaitersOffset;
// The longest single sleep of a watch; Stop wakes it early anyway.
constexpr std::chrono::seconds kLongestSleep{10};

}  // namespace

bool PlayerChanges::Kept() const { return segment_.LayoutVersion() >= 2; }

void PlayerChanges::Raise() const {
  Word(kChange).fetch_add(1);
  if (Word(kWaiters).load() != 0) FutexWake(segment_.WordAddress(kChange));
}

uint32_t PlayerChanges::Count() const { return Word(kChange).load(std::memory_order_acquire); }

bool PlayerChanges::WaitPast(uint32_t seen, std::chrono::steady_clock::time_point deadline) const {
  // Counted before the word is read: a raise after the read wakes us.
  Word(kWaiters).fetch_add(1);
  if (Word(kChange).load() == seen) FutexWait(segment_.WordAddress(kChange), seen, deadline);
  Word(kWaiters).fetch_sub(1);
  // Inequality, not order, is tested, so a count that wraps from FFFFFFFFh to 0 still shows as a
  // change.
  return Count() != seen;
}

void PlayerChanges::Interrupt() const { FutexWake(segment_.WordAddress(kChange)); }

ChangeWatch::~ChangeWatch() {
  Stop();
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
}

void ChangeWatch::Start(const PlayerSegment& segment, uint32_t seen) {
  std::unique_lock lock(mutex_);
  if (armed_ && segment_ == &segment && seen_ == seen) return;
  // Stop locks the same mutex, so holding it across the call would deadlock.
  lock.unlock();
  Stop();
  lock.lock();
  segment_ = &segment;
  seen_ = seen;
  armed_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  changed_.notify_all();
}

void ChangeWatch::Stop() {
  std::unique_lock lock(mutex_);
  armed_ = false;
  // The thread may be about to sleep on the word: wake it until it is out.
  while (busy_) {
    // A wake sent before the thread sleeps is lost, so it is repeated about every millisecond.
    PlayerChanges(*segment_).Interrupt();
    changed_.wait_for(lock, std::chrono::milliseconds(1));
  }
}

void ChangeWatch::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return armed_ || quit_; });
    if (quit_) return;
    busy_ = true;
    const PlayerChanges changes(*segment_);
    const uint32_t seen = seen_;
    lock.unlock();
    bool moved = false;
    while (!moved && armed_)
      moved = changes.WaitPast(seen, std::chrono::steady_clock::now() + kLongestSleep);
    // The exchange lets only one side disarm the watch, so a Stop that came first suppresses the
    // call. busy_ is still set here: wake_ must not call Start or Stop, which would wait for this
    // very thread.
    if (moved && armed_.exchange(false)) wake_();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace tavlo::host
