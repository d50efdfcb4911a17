#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavlo::host {

// A process told apart from a later one that got the same id.
struct ProcessIdentity {
  pid_t pid = 0;
  uint64_t startTime = 0;  // clock ticks after boot, from /proc

  static ProcessIdentity Self();
  // nullopt when no such process runs (a zombie counts as gone).
  static std::optional<ProcessIdentity> Of(pid_t pid);
  bool operator==(const ProcessIdentity&) const = default;
};

// Watches one process for its end without reading /proc: through a pidfd,
// which shows the end as soon as the process has exited (a zombie too) and
// never stands for a later process that got the same id. Without pidfds
// (an old kernel) it asks /proc each time.
class ProcessWatch {
 public:
  // A process that is no longer the one identity names counts as ended.
  explicit ProcessWatch(const ProcessIdentity& identity);
  ~ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;
  bool Ended() const;

 private:
  ProcessIdentity identity_;
  int fd_ = -1;
  bool ended_ = false;
};

// The per-user shared-memory segment in which the resident player keeps its
// header and tables (the stand-in for the memory behind its timer handler).
// Every table byte is read and written as a single relaxed atomic byte.
class PlayerSegment {
 public:
  // The header.
  static constexpr size_t kSignatureOffset = 2;  // five bytes "KEBRI"
  static constexpr size_t kSignatureLength = 5;
  static constexpr size_t kServiceEntryOffset = 8;  // mailbox offset word, segment word 0
  static constexpr size_t kPidOffset = 12;          // 32 bits
  static constexpr size_t kStartTimeOffset = 16;    // 64 bits
  static constexpr size_t kPausedOffset = 24;       // 1 while the song is paused
  static constexpr size_t kPortCountOffset = 25;    // ports the player plays to
  static constexpr size_t kHeaderSize = 32;
  // The areas the services hand out addresses of.
  static constexpr size_t kMailboxOffset = 0x040;
  static constexpr size_t kTitleOffset = 0x200;
  static constexpr size_t kTitleLength = 66;
  static constexpr size_t kColourOffset = 0x250;  // 16 bytes, one per channel
  static constexpr size_t kNoteTableOffset = 0x280;
  static constexpr size_t kNoteTableLength = 0x80;
  static constexpr size_t kControllerTableOffset = 0x300;
  static constexpr size_t kControllerTableLength = 0x240;
  static constexpr size_t kSongPathOffset = 0x600;
  static constexpr size_t kSongPathLength = 0x1000;  // zero-terminated
  static constexpr size_t kSize = kSongPathOffset + kSongPathLength;

  // The segment's well-known name for this user ("/kebri-UID"), or the one
  // the environment variable KEBRI_SEGMENT gives.
  static std::string Name();
  // Maps an existing segment read-write; nullptr when there is none, it is
  // another user's, or it is too small to hold the header.
  static std::unique_ptr<PlayerSegment> OpenExisting(const std::string& name = Name());
  // Makes a new, empty segment of kSize under name (mode 0600), owned by
  // this process from the start, so that another new player never takes it
  // for a stale one; nullptr with the reason when one exists already or it
  // cannot be made.
  static std::unique_ptr<PlayerSegment> Create(const std::string& name, std::string& error);
  static void Remove(const std::string& name);

  ~PlayerSegment();
  PlayerSegment(const PlayerSegment&) = delete;
  PlayerSegment& operator=(const PlayerSegment&) = delete;

  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Whether offset..offset+length lies inside the mapping.
  bool Holds(size_t offset, size_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  std::atomic_ref<uint8_t> Byte(size_t offset) const {
    return std::atomic_ref<uint8_t>(data_[offset]);
  }
  // A 32-bit word at an offset that is a multiple of four.
  std::atomic_ref<uint32_t> Word(size_t offset) const {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(data_ + offset));
  }
  uint32_t* WordAddress(size_t offset) const { return reinterpret_cast<uint32_t*>(data_ + offset); }

  // The five signature bytes as they stand (NULs when no player has set them).
  std::string Signature() const;
  // The player process that owns the segment, as its header names it.
  ProcessIdentity Owner() const;
  // Whether that process still runs; a segment of a dead player is no player.
  bool OwnerAlive() const;
  // Player side: sets the service entry, then the signature, so a reader
  // that sees "KEBRI" sees the rest.
  void Publish();
  // Player side: clears the signature before the segment goes.
  void Withdraw();

 private:
  PlayerSegment(uint8_t* data, size_t size) : data_(data), size_(size) {}
  void SetOwner(const ProcessIdentity& owner);
  uint8_t* data_;
  size_t size_;
};

}  // namespace tavlo::host
