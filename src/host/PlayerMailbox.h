#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/PlayerSegment.h"

namespace tavlo::host {

// The service entry of the resident player: a caller posts a request (the
// AX and DX of the original's call, and for 29h the bytes) in the segment,
// the player's thread answers it with AX and a segment word. Both sides
// wake each other through futexes on the shared words, so a call takes
// microseconds; a caller notices a player that has died within a
// millisecond and waits for a live one up to its patience.
class PlayerMailbox {
 public:
  static constexpr size_t kOwnerOffset = PlayerProtocol::Mailbox::kOwnerOffset;
  static constexpr size_t kRequestOffset = PlayerProtocol::Mailbox::kRequestOffset;
  static constexpr size_t kAnswerOffset = PlayerProtocol::Mailbox::kAnswerOffset;
  static constexpr size_t kAxOffset = PlayerProtocol::Mailbox::kAxOffset;
  static constexpr size_t kDxOffset = PlayerProtocol::Mailbox::kDxOffset;
  static constexpr size_t kResultAxOffset = PlayerProtocol::Mailbox::kResultAxOffset;
  static constexpr size_t kResultSegmentOffset = PlayerProtocol::Mailbox::kResultSegmentOffset;
  static constexpr size_t kDataLengthOffset = PlayerProtocol::Mailbox::kDataLengthOffset;
  static constexpr size_t kDataOffset = PlayerProtocol::Mailbox::kDataOffset;
  static constexpr size_t kDataCapacity = PlayerProtocol::Mailbox::kDataCapacity;
  static constexpr size_t kSize = PlayerProtocol::Mailbox::kSize;

  struct Answer {
    uint16_t ax = 0;
    uint16_t segment = 0;  // 0: an address in AX is an offset in the player's segment
  };
  struct Request {
    uint16_t ax = 0;
    uint16_t dx = 0;
    std::vector<uint8_t> data;
  };

  // How long a caller waits for a live player: one held up (stopped, busy
  // with a burst of events, on a loaded machine) answers late but answers.
  static constexpr std::chrono::milliseconds kPatience{1000};

  explicit PlayerMailbox(const PlayerSegment& segment);

  // Caller side: one service call. It waits for the mailbox, then for the
  // answer, each as long as the player runs and at most patience; nullopt
  // when the player has ended, held the call up longer, or holds no
  // mailbox. A request given up stays posted and is answered before the
  // next one is posted, so none is lost, sent twice or torn. Data longer
  // than the capacity is cut; callers hand long byte strings over in pieces.
  std::optional<Answer> Call(uint16_t ax, uint16_t dx, std::span<const uint8_t> data = {},
                             std::chrono::microseconds patience = kPatience) const;

  // Player side: waits until a request is posted or the deadline on the
  // monotonic clock passes; true when a request waits.
  bool WaitForRequest(std::chrono::steady_clock::time_point deadline) const;
  // Player side: the waiting request, if any; Reply must follow.
  std::optional<Request> TakeRequest() const;
  void Reply(Answer answer) const;
  // Player side: ends a wait of the player's thread early (to stop it).
  void WakePlayer() const;

 private:
  std::atomic_ref<uint32_t> Word(size_t offset) const {
    return segment_.Word(PlayerSegment::kMailboxOffset + offset);
  }
  uint32_t* Address(size_t offset) const {
    return segment_.WordAddress(PlayerSegment::kMailboxOffset + offset);
  }
  uint16_t Half(size_t offset) const;
  void SetHalf(size_t offset, uint16_t value) const;
  // Whether a wait ends unanswered: its deadline has passed, or (looked at
  // when nextCheck comes, then again a period later) the player has ended.
  bool GivesUp(std::chrono::steady_clock::time_point deadline,
               std::chrono::steady_clock::time_point& nextCheck) const;
  bool Lock(std::chrono::steady_clock::time_point deadline) const;
  bool AwaitAnswer(uint32_t number, std::chrono::steady_clock::time_point deadline) const;

  const PlayerSegment& segment_;
  mutable uint32_t taken_ = 0;  // the request being answered
};

}  // namespace tavlo::host
