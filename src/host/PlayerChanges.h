#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "host/PlayerSegment.h"

namespace tavlo::host {

// The change word of the player's segment: the player raises it each time
// it writes something the editor's monitor shows, and wakes the editors
// that wait on it; an editor with nothing else to show waits for it.
class PlayerChanges {
 public:
  explicit PlayerChanges(const PlayerSegment& segment) : segment_(segment) {}

  // Whether the segment's player keeps the word (one of an older layout
  // does not).
  bool Kept() const;
  // Player side: something the monitor shows has changed.
  void Raise() const;
  // Editor side: the word as it stands.
  uint32_t Count() const;
  // Editor side: sleeps until the word differs from seen, the deadline
  // passes or Interrupt; true when it differs. Counts itself among the
  // waiters meanwhile.
  bool WaitPast(uint32_t seen, std::chrono::steady_clock::time_point deadline) const;
  // Ends the waits on the word early, the word unchanged.
  void Interrupt() const;

 private:
  std::atomic_ref<uint32_t> Word(size_t offset) const { return segment_.Word(offset); }

  const PlayerSegment& segment_;
};

// A thread of the editor that calls wake once the player's change word has
// moved past a count: the editor sleeps through a song that shows nothing
// new (paused, between two notes) and wakes at the next change.
class ChangeWatch {
 public:
  explicit ChangeWatch(std::function<void()> wake) : wake_(std::move(wake)) {}
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  // Watches until the word differs from seen (then wakes once) or Stop.
  // The segment must stay mapped until Stop.
  void Start(const PlayerSegment& segment, uint32_t seen);
  // Ends the watch; the thread no longer touches the segment once it returns.
  void Stop();

 private:
  void Run();

  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const PlayerSegment* segment_ = nullptr;
  uint32_t seen_ = 0;
  std::atomic<bool> armed_{false};
  bool busy_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace tavlo::host
