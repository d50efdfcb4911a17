#include "host/PlayerMailbox.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "host/Futex.h"

namespace tavlo::host {
namespace {

using Clock = std::chrono::steady_clock;
// How often a wait makes sure the player still runs.
constexpr std::chrono::milliseconds kOwnerCheckPeriod{1};

// Signal 0 only tests for the process. One that may not be signalled fails with EPERM, not ESRCH,
// and so counts as running.
bool ProcessGone(uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

PlayerMailbox::PlayerMailbox(const PlayerSegment& segment) : segment_(segment) {}

uint16_t PlayerMailbox::Half(size_t offset) const {
  const size_t at = PlayerSegment::kMailboxOffset + offset;
  return static_cast<uint16_t>(segment_.Byte(at).load(std::memory_order_relaxed) |
                               segment_.Byte(at + 1).load(std::memory_order_relaxed) << 8);
}

// Stores the low byte first, as Half reads it: 1234h becomes 34h, 12h.
void PlayerMailbox::SetHalf(size_t offset, uint16_t value) const {
  const size_t at = PlayerSegment::kMailboxOffset + offset;
  segment_.Byte(at).store(value & 0xFF, std::memory_order_relaxed);
  segment_.Byte(at + 1).store(static_cast<uint8_t>(value >> 8), std::memory_order_relaxed);
}

bool PlayerMailbox::GivesUp(Clock::time_point deadline, Clock::time_point& nextCheck) const {
  const Clock::time_point now = Clock::now();
  if (now >= deadline) return true;
  if (now >= nextCheck) {
    if (!segment_.OwnerAlive()) return true;
    nextCheck = now + kOwnerCheckPeriod;
  }
  return false;
}

// Several editors may call one player: the mailbox belongs to one caller at
// a time, and a caller that died holding it loses it. A caller waits for it
// as long as the player lives, up to the deadline.
bool PlayerMailbox::Lock(Clock::time_point deadline) const {
  const auto self = static_cast<uint32_t>(::getpid());
  Clock::time_point nextCheck = Clock::now() + kOwnerCheckPeriod;
  for (;;) {
    uint32_t holder = 0;
    if (Word(kOwnerOffset).compare_exchange_strong(holder, self, std::memory_order_acquire))
      return true;
    if (holder == self) return true;
    if (ProcessGone(holder) &&
        Word(kOwnerOffset).compare_exchange_strong(holder, self, std::memory_order_acquire))
      return true;
    if (GivesUp(deadline, nextCheck)) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

// Waits until the player has answered request number, it has ended, or the
// deadline has passed. A live player answers within a millisecond; past
// each one, make sure it still runs (a killed one may linger as a zombie, or
// its id may belong to another process by now).
bool PlayerMailbox::AwaitAnswer(uint32_t number, Clock::time_point deadline) const {
  Clock::time_point nextCheck = Clock::now() + kOwnerCheckPeriod;
  for (;;) {
    const uint32_t answered = Word(kAnswerOffset).load(std::memory_order_acquire);
    if (answered == number) return true;
    if (GivesUp(deadline, nextCheck)) return false;
    FutexWait(Address(kAnswerOffset), answered, std::min(deadline, nextCheck));
  }
}

std::optional<PlayerMailbox::Answer> PlayerMailbox::Call(uint16_t ax, uint16_t dx,
                                                         std::span<const uint8_t> data,
                                                         std::chrono::microseconds patience) const {
  if (!segment_.Holds(PlayerSegment::kMailboxOffset, kSize)) return std::nullopt;
  const uint32_t player =
      segment_.Owner().pid > 0 ? static_cast<uint32_t>(segment_.Owner().pid) : 0;
  if (player == 0 || ProcessGone(player)) return std::nullopt;
  if (!Lock(Clock::now() + patience)) return std::nullopt;
  std::optional<Answer> answer;
  // A caller that gave up on a held-up player leaves its request posted:
  // the player answers it first, and its fields stay as they are until then.
  if (AwaitAnswer(Word(kRequestOffset).load(std::memory_order_acquire), Clock::now() + patience)) {
    SetHalf(kAxOffset, ax);
    SetHalf(kDxOffset, dx);
    const size_t length = std::min(data.size(), kDataCapacity);
    for (size_t i = 0; i < length; ++i)
      segment_.Byte(PlayerSegment::kMailboxOffset + kDataOffset + i)
          .store(data[i], std::memory_order_relaxed);
    SetHalf(kDataLengthOffset, static_cast<uint16_t>(length));
    const uint32_t number = Word(kRequestOffset).load(std::memory_order_relaxed) + 1;
    Word(kRequestOffset).store(number, std::memory_order_release);
    FutexWake(Address(kRequestOffset));
    // The time counts from here: waiting for the mailbox is not the
    // player's answer being late.
    if (AwaitAnswer(number, Clock::now() + patience))
      answer = Answer{Half(kResultAxOffset), Half(kResultSegmentOffset)};
  }
  Word(kOwnerOffset).store(0, std::memory_order_release);
  return answer;
}

bool PlayerMailbox::WaitForRequest(Clock::time_point deadline) const {
  const uint32_t posted = Word(kRequestOffset).load(std::memory_order_acquire);
  if (posted != Word(kAnswerOffset).load(std::memory_order_relaxed)) return true;
  // A call to WakePlayer also ends this sleep, so the words are compared again below and the
  // result can be false before the deadline.
  if (Clock::now() < deadline) FutexWait(Address(kRequestOffset), posted, deadline);
  return Word(kRequestOffset).load(std::memory_order_acquire) !=
         Word(kAnswerOffset).load(std::memory_order_relaxed);
}

std::optional<PlayerMailbox::Request> PlayerMailbox::TakeRequest() const {
  const uint32_t posted = Word(kRequestOffset).load(std::memory_order_acquire);
  if (posted == Word(kAnswerOffset).load(std::memory_order_relaxed)) return std::nullopt;
  taken_ = posted;
  Request request{Half(kAxOffset), Half(kDxOffset), {}};
  // The length is read from memory another process writes, so it is capped before it sizes the
  // copy.
  const size_t length = std::min<size_t>(Half(kDataLengthOffset), kDataCapacity);
  request.data.resize(length);
  for (size_t i = 0; i < length; ++i)
    request.data[i] = segment_.Byte(PlayerSegment::kMailboxOffset + kDataOffset + i)
                          .load(std::memory_order_relaxed);
  return request;
}

void PlayerMailbox::Reply(Answer answer) const {
  SetHalf(kResultAxOffset, answer.ax);
  SetHalf(kResultSegmentOffset, answer.segment);
  // Answers the number TakeRequest kept, not the one posted now. If the caller of request 7 gave
  // up and 8 was posted meanwhile, the 7 stored here does not end the wait for 8.
  Word(kAnswerOffset).store(taken_, std::memory_order_release);
  FutexWake(Address(kAnswerOffset));
}

void PlayerMailbox::WakePlayer() const { FutexWake(Address(kRequestOffset)); }

}  // namespace tavlo::host
