#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/PlayerChanges.h"
#include "host/PlayerState.h"

namespace tavlo::midi {

// The service calls and the byte access of a resident player, as the
// editor's side of the link uses them (a fake stands in for it in tests).
class PlayerCalls {
 public:
  virtual ~PlayerCalls() = default;
  virtual bool Resident() const = 0;
  virtual uint16_t VersionWord() const = 0;
  virtual std::optional<uint16_t> CallPlayer(uint16_t ax, uint16_t dx) = 0;
  virtual bool SendThrough(std::span<const uint8_t> bytes) = 0;
  virtual uint8_t ReadByte(uint16_t address, size_t index) const = 0;
  virtual void WriteByte(uint16_t address, size_t index, uint8_t value) = 0;
  // Bar, tempo, volume and pause as the player keeps them in its segment,
  // read without a call; nullopt from a player that keeps none (or has
  // ended), which is asked instead.
  virtual std::optional<host::PlayerState::Values> State() = 0;
  // After a player has ended: looks for one under the segment's name again
  // (at most a few times a second); true when one is there.
  virtual bool LookAgain() { return Resident(); }
  // Goes up each time the link finds another player or another song.
  virtual uint32_t SongGeneration() const { return 0; }
  // The player's change word, raised each time it writes something the
  // monitor shows; nullopt from a player that keeps none.
  virtual std::optional<uint32_t> Changes() const { return std::nullopt; }
  // Wakes the editor once the change word differs from seen (or a newer
  // call, or the link's next look at another player, ends the watch);
  // false when the player keeps no change word.
  virtual bool WatchChanges(uint32_t seen) {
    (void)seen;
    return false;
  }
  // The player's segment, for the areas read without a call (the module's
  // memory); nullptr without one.
  virtual const host::PlayerSegment* Segment() const { return nullptr; }
};

// The resident player as the editor finds it: through the host's shared
// segment, standing in for the timer-interrupt handler of the original.
// Addresses the services return are offsets in that segment.
class PlayerLink final : public PlayerCalls {
 public:
  PlayerLink();
  ~PlayerLink();
  PlayerLink(const PlayerLink&) = delete;
  PlayerLink& operator=(const PlayerLink&) = delete;

  // Reads the signature (five NULs when no player runs, or the one that made
  // the segment has died) and, when it is "KEBRI", the version word (00h).
  void Detect();
  // The same through a segment of another name (tests, several players).
  void Detect(const std::string& segmentName);
  const std::string& Signature() const { return signature_; }
  bool Resident() const override { return signature_ == "KEBRI"; }
  uint16_t VersionWord() const override { return versionWord_; }
  // Sending goes through the player (version above 3.5m).
  bool TakesMessages() const { return Resident() && versionWord_ > 0x356D; }

  // One service call: function code in AH, argument in AL and DX; the
  // player's AX. A live player is waited for (up to the mailbox's
  // patience) and kept even when it answers too late; one that has ended is
  // first looked for once more under the segment's name, since a new kebri
  // replaces an old one, and is marked absent when none is there.
  std::optional<uint16_t> CallPlayer(uint16_t ax, uint16_t dx) override;
  // Service 29h: the bytes (before the FFh that ends them in the original's
  // call) are transmitted in order.
  bool SendThrough(std::span<const uint8_t> bytes) override;

  // Byte access at an address a service returned, as the tables are read
  // and written in place; outside the segment, reads give 0 and writes do
  // nothing.
  uint8_t ReadByte(uint16_t address, size_t index = 0) const override;
  void WriteByte(uint16_t address, size_t index, uint8_t value) override;
  std::optional<host::PlayerState::Values> State() override;
  bool LookAgain() override;
  uint32_t SongGeneration() const override { return songGeneration_; }
  std::optional<uint32_t> Changes() const override;
  bool WatchChanges(uint32_t seen) override;
  // What WatchChanges calls, from a thread of its own, when the word moves.
  void SetWake(std::function<void()> wake);
  const host::PlayerSegment* Segment() const override { return segment_.get(); }
  // count bytes from an address (a title, a path); with stopAtZero, up to
  // the first zero byte.
  std::string ReadBytes(uint16_t address, size_t count, bool stopAtZero = false) const;

 private:
  bool Attach();
  void MarkAbsent();
  void NoteSong();
  bool OwnerEnded() const;
  std::optional<uint16_t> Call(uint16_t ax, uint16_t dx, std::span<const uint8_t> data);
  std::optional<uint16_t> CallOnce(uint16_t ax, uint16_t dx, std::span<const uint8_t> data);

  std::string segmentName_;
  std::unique_ptr<host::PlayerSegment> segment_;
  std::unique_ptr<host::PlayerMailbox> mailbox_;
  std::string signature_ = std::string(5, '\0');
  uint16_t versionWord_ = 0;
  // When State last made sure that the player still runs, and the outcome.
  static constexpr std::chrono::milliseconds kOwnerCheckPeriod{250};
  std::unique_ptr<host::ProcessWatch> ownerWatch_;
  std::chrono::steady_clock::time_point ownerCheckedAt_{};
  bool ownerAlive_ = false;
  // The player and the song last seen, and how often they changed.
  struct SongKey {
    host::ProcessIdentity owner;
    uint32_t number = 0;
    bool operator==(const SongKey&) const = default;
  };
  SongKey song_;
  uint32_t songGeneration_ = 0;
  static constexpr std::chrono::milliseconds kLookPeriod{250};
  std::chrono::steady_clock::time_point lookedAt_{};
  // Last, so that it ends before the segment it may watch is unmapped.
  std::unique_ptr<host::ChangeWatch> watch_;
};

}  // namespace tavlo::midi
