/*
 * Keeps a fixed table of six-byte locks in shared memory, using atomics instead of a mutex. Add
 * fills an entry before setting its kind, Remove and Clear reset only the kind, and each then
 * raises the sequence word. Entries copies the table between two looks at that word and starts
 * again if it moved.
 */
#include "host/PlayerLocks.h"

#include <atomic>

namespace tavlo::host {
namespace {

namespace Locks = PlayerProtocol::Locks;
// Bounds the retries, so a reader still returns while the table keeps changing.
constexpr int kReadTries = 64;

}  // namespace

bool PlayerLocks::Present() const {
  return segment_.Holds(PlayerProtocol::kLockOffset, Locks::kSize);
}

size_t PlayerLocks::EntryAt(size_t index) const {
  return PlayerProtocol::kLockOffset + Locks::kEntriesOffset + index * Locks::kEntrySize;
}

// The kind is at byte 0, the port at 1, the three lock bytes at 2 to 4 and the value at 5; Add
// writes the same layout.
PlayerLock PlayerLocks::EntryOf(size_t index) const {
  const size_t at = EntryAt(index);
  PlayerLock lock;
  lock.kind = segment_.Byte(at).load(std::memory_order_relaxed);
  // Only the lowest bit counts, so a lock given to Add needs port 0 or 1 to compare equal when
  // read back.
  lock.port = segment_.Byte(at + 1).load(std::memory_order_relaxed) & 1;
  for (size_t b = 0; b < 3; ++b)
    lock.bytes[b] = segment_.Byte(at + 2 + b).load(std::memory_order_relaxed);
  lock.value = segment_.Byte(at + 5).load(std::memory_order_relaxed);
  return lock;
}

uint32_t PlayerLocks::Sequence() const {
  if (!Present()) return 0;
  return segment_.Word(PlayerProtocol::kLockOffset + Locks::kSequenceOffset)
      .load(std::memory_order_acquire);
}

// Must follow the entry stores: the release order makes them visible to a reader that acquires the
// new number.
void PlayerLocks::Changed() const {
  segment_.Word(PlayerProtocol::kLockOffset + Locks::kSequenceOffset)
      .fetch_add(1, std::memory_order_release);
  segment_.Word(PlayerProtocol::kGsChangeOffset).fetch_add(1, std::memory_order_release);
}

std::vector<PlayerLock> PlayerLocks::Entries() const {
  std::vector<PlayerLock> out;
  if (!Present()) return out;
  for (int attempt = 0; attempt < kReadTries; ++attempt) {
    const uint32_t before = Sequence();
    out.clear();
    for (size_t i = 0; i < Locks::kEntries; ++i) {
      const PlayerLock lock = EntryOf(i);
      if (lock.kind == Locks::kAddress || lock.kind == Locks::kController) out.push_back(lock);
    }
    // Keeps the relaxed entry loads from moving past the second look at the sequence.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (Sequence() == before) return out;
  }
  return out;
}

bool PlayerLocks::Holds(const PlayerLock& lock) const {
  for (const PlayerLock& held : Entries())
    if (held.SameValue(lock)) return true;
  return false;
}

bool PlayerLocks::Add(const PlayerLock& lock) const {
  if (!Present()) return false;
  // The value is not compared: adding an address with value 40 while it is held at 64 returns true
  // and leaves 64.
  if (Holds(lock)) return true;
  for (size_t i = 0; i < Locks::kEntries; ++i) {
    const size_t at = EntryAt(i);
    if (segment_.Byte(at).load(std::memory_order_relaxed) != Locks::kFree) continue;
    segment_.Byte(at + 1).store(lock.port, std::memory_order_relaxed);
    for (size_t b = 0; b < 3; ++b)
      segment_.Byte(at + 2 + b).store(lock.bytes[b], std::memory_order_relaxed);
    segment_.Byte(at + 5).store(lock.value, std::memory_order_relaxed);
    // The kind last: a reader never sees an entry half written.
    segment_.Byte(at).store(lock.kind, std::memory_order_release);
    Changed();
    return true;
  }
  return false;
}

void PlayerLocks::Remove(const PlayerLock& lock) const {
  if (!Present()) return;
  for (size_t i = 0; i < Locks::kEntries; ++i)
    if (EntryOf(i).SameValue(lock))
      segment_.Byte(EntryAt(i)).store(Locks::kFree, std::memory_order_release);
  // Raised even when no entry matched, which costs readers one needless pass.
  Changed();
}

void PlayerLocks::Clear() const {
  if (!Present()) return;
  for (size_t i = 0; i < Locks::kEntries; ++i)
    segment_.Byte(EntryAt(i)).store(Locks::kFree, std::memory_order_release);
  Changed();
}

}  // namespace tavlo::host
