#include "midi/PlayerLink.h"

#include <algorithm>

#include "host/PlayerMailbox.h"
#include "host/PlayerProtocol.h"
#include "host/PlayerSegment.h"

namespace tavlo::midi {

PlayerLink::PlayerLink() = default;
PlayerLink::~PlayerLink() = default;

void PlayerLink::Detect() { Detect(host::PlayerSegment::Name()); }

void PlayerLink::Detect(const std::string& segmentName) {
  segmentName_ = segmentName;
  MarkAbsent();
  if (!Attach()) return;
  const auto version = CallPlayer(host::PlayerProtocol::Service::kVersion, 0);
  if (version) versionWord_ = *version;
}

void PlayerLink::MarkAbsent() {
  if (watch_) watch_->Stop();
  mailbox_.reset();
  ownerWatch_.reset();
  segment_.reset();
  signature_ = std::string(5, '\0');
  versionWord_ = 0;
}

// Maps the segment when a live player owns it. A player, or a song, other
// than the one last seen is a new song.
bool PlayerLink::Attach() {
  if (watch_) watch_->Stop();
  mailbox_.reset();
  ownerWatch_.reset();
  ownerCheckedAt_ = {};
  segment_ = host::PlayerSegment::OpenExisting(segmentName_);
  if (!segment_ || segment_->Signature() != "KEBRI" || !segment_->OwnerAlive()) {
    segment_.reset();
    return false;
  }
  ownerWatch_ = std::make_unique<host::ProcessWatch>(segment_->Owner());
  signature_ = segment_->Signature();
  mailbox_ = std::make_unique<host::PlayerMailbox>(*segment_);
  NoteSong();
  return true;
}

void PlayerLink::NoteSong() {
  const SongKey key{segment_->Owner(), segment_->SongNumber()};
  if (key == song_) return;
  song_ = key;
  ++songGeneration_;
}

bool PlayerLink::LookAgain() {
  if (Resident() || segmentName_.empty()) return Resident();
  const auto now = std::chrono::steady_clock::now();
  if (lookedAt_ != std::chrono::steady_clock::time_point{} && now - lookedAt_ < kLookPeriod)
    return false;
  lookedAt_ = now;
  if (!Attach()) {
    MarkAbsent();
    return false;
  }
  const auto version = CallOnce(host::PlayerProtocol::Service::kVersion, 0, {});
  if (!version) {
    MarkAbsent();
    return false;
  }
  versionWord_ = *version;
  return true;
}

// The pidfd shows the end once every thread has gone; /proc shows the
// leader a zombie a moment before.
bool PlayerLink::OwnerEnded() const {
  return !ownerWatch_ || !segment_ || ownerWatch_->Ended() || !segment_->OwnerAlive();
}

std::optional<uint16_t> PlayerLink::CallOnce(uint16_t ax, uint16_t dx,
                                             std::span<const uint8_t> data) {
  if (!mailbox_) return std::nullopt;
  if (const auto answer = mailbox_->Call(ax, dx, data)) return answer->ax;
  return std::nullopt;
}

std::optional<uint16_t> PlayerLink::CallPlayer(uint16_t ax, uint16_t dx) {
  return Call(ax, dx, {});
}

// The mailbox waits for a live player that answers late; a call that still
// failed leaves the player in place as long as its process runs. One that
// has ended may have been replaced by a new kebri under the name.
std::optional<uint16_t> PlayerLink::Call(uint16_t ax, uint16_t dx, std::span<const uint8_t> data) {
  if (!segment_) return std::nullopt;
  if (auto result = CallOnce(ax, dx, data)) return result;
  if (!OwnerEnded()) return std::nullopt;
  const uint16_t version = versionWord_;
  if (!Attach()) {
    MarkAbsent();
    return std::nullopt;
  }
  auto result = CallOnce(ax, dx, data);
  if (!result && OwnerEnded()) {
    MarkAbsent();
    return std::nullopt;
  }
  versionWord_ = version;
  return result;
}

bool PlayerLink::SendThrough(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto piece = bytes.first(std::min(bytes.size(), host::PlayerMailbox::kDataCapacity));
    if (!Call(host::PlayerProtocol::Service::kSendThrough, 0, piece)) return false;
    bytes = bytes.subspan(piece.size());
  }
  return true;
}

uint8_t PlayerLink::ReadByte(uint16_t address, size_t index) const {
  const size_t at = size_t{address} + index;
  if (!segment_ || !segment_->Holds(at, 1)) return 0;
  return segment_->Byte(at).load(std::memory_order_relaxed);
}

void PlayerLink::WriteByte(uint16_t address, size_t index, uint8_t value) {
  const size_t at = size_t{address} + index;
  if (segment_ && segment_->Holds(at, 1))
    segment_->Byte(at).store(value, std::memory_order_relaxed);
}

std::optional<host::PlayerState::Values> PlayerLink::State() {
  if (!segment_ || !ownerWatch_) return std::nullopt;
  // A killed player's values stand still: nullopt then, so that the call in
  // their place finds out it has gone. Looking costs a system call, made a
  // few times a second.
  const auto now = std::chrono::steady_clock::now();
  if (now - ownerCheckedAt_ >= kOwnerCheckPeriod) {
    ownerCheckedAt_ = now;
    ownerAlive_ = !ownerWatch_->Ended();
  }
  if (!ownerAlive_) return std::nullopt;
  NoteSong();
  return host::PlayerState(*segment_).Read();
}

std::optional<uint32_t> PlayerLink::Changes() const {
  if (!segment_) return std::nullopt;
  const host::PlayerChanges changes(*segment_);
  if (!changes.Kept()) return std::nullopt;
  return changes.Count();
}

bool PlayerLink::WatchChanges(uint32_t seen) {
  if (!watch_ || !segment_ || !host::PlayerChanges(*segment_).Kept()) return false;
  watch_->Start(*segment_, seen);
  return true;
}

void PlayerLink::SetWake(std::function<void()> wake) {
  watch_ = std::make_unique<host::ChangeWatch>(std::move(wake));
}

std::string PlayerLink::ReadBytes(uint16_t address, size_t count, bool stopAtZero) const {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = ReadByte(address, i);
    if (stopAtZero && b == 0) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace tavlo::midi
