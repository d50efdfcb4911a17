#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/PlayerProtocol.h"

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
  // The layout, as PlayerProtocol.h defines it.
  static constexpr size_t kSignatureOffset = PlayerProtocol::kSignatureOffset;
  static constexpr size_t kSignatureLength = PlayerProtocol::kSignatureLength;
  static constexpr size_t kServiceEntryOffset = PlayerProtocol::kServiceEntryOffset;
  static constexpr size_t kPidOffset = PlayerProtocol::kPidOffset;
  static constexpr size_t kStartTimeOffset = PlayerProtocol::kStartTimeOffset;
  static constexpr size_t kPausedOffset = PlayerProtocol::kPausedOffset;
  static constexpr size_t kPortCountOffset = PlayerProtocol::kPortCountOffset;
  static constexpr size_t kHeaderSize = PlayerProtocol::kHeaderSize;
  static constexpr size_t kMailboxOffset = PlayerProtocol::kMailboxOffset;
  static constexpr size_t kTitleOffset = PlayerProtocol::kTitleOffset;
  static constexpr size_t kTitleLength = PlayerProtocol::kTitleLength;
  static constexpr size_t kColourOffset = PlayerProtocol::kColourOffset;
  static constexpr size_t kNoteTableOffset = PlayerProtocol::kNoteTableOffset;
  static constexpr size_t kNoteTableLength = PlayerProtocol::kNoteTableLength;
  static constexpr size_t kControllerTableOffset = PlayerProtocol::kControllerTableOffset;
  static constexpr size_t kControllerTableLength = PlayerProtocol::kControllerTableLength;
  static constexpr size_t kSongPathOffset = PlayerProtocol::kSongPathOffset;
  static constexpr size_t kSongPathLength = PlayerProtocol::kSongPathLength;
  static constexpr size_t kSize = PlayerProtocol::kSize;

  // Where this user's player keeps its segment: the file "kebri" in
  // $XDG_RUNTIME_DIR when that is a directory of this user's that no one
  // else may enter; else the shared-memory name "/kebri-UID" (or the one
  // the environment variable KEBRI_SEGMENT gives, for tests), or, when
  // another user holds that name, the first of "NAME.1" to "NAME.7" that no
  // other user holds. A name of one leading "/" is one of /dev/shm, any
  // other a path.
  static std::string Name();
  static std::string PathOf(const std::string& name);
  // The start-up lock's file beside the segment (it stays, as lock files do).
  static std::string LockPathOf(const std::string& name) { return PathOf(name) + ".lock"; }
  // Maps an existing segment read-write; nullptr when there is none, it is
  // not a regular file of this user's (a link is never followed), or it is
  // too small to hold the header.
  static std::unique_ptr<PlayerSegment> OpenExisting(const std::string& name = Name());
  // Makes a new, empty segment of kSize (mode 0600) under a temporary name,
  // owned by this process, and then puts it in place of whatever segment
  // was under name: no reader ever sees it half made or without its owner.
  // nullptr with the reason when it cannot be made.
  static std::unique_ptr<PlayerSegment> Create(const std::string& name, std::string& error);
  static void Remove(const std::string& name);

  // The start-up and the end of players under one name, one at a time: a
  // lock on the file NAME.lock beside the segment, held while it lives. A
  // lock file that is not this user's is not used.
  class StartUpLock {
   public:
    explicit StartUpLock(const std::string& name);
    ~StartUpLock();
    StartUpLock(const StartUpLock&) = delete;
    StartUpLock& operator=(const StartUpLock&) = delete;

   private:
    int fd_ = -1;
  };

  // Whether the segment under name is still this one (a newer player puts
  // its own in its place).
  bool StillAt(const std::string& name) const;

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
  // The layout version the player wrote (0 from one that wrote none).
  uint32_t LayoutVersion() const;
  // The number of the song the player plays (0 from a player that keeps none).
  uint32_t SongNumber() const;
  // Player side: the song number, before Publish.
  void SetSongNumber(uint32_t number) const;
  // Player side: sets the service entry and the layout version, then the
  // signature, so a reader that sees "KEBRI" sees the rest.
  void Publish();
  // Player side: clears the signature before the segment goes.
  void Withdraw();

 private:
  PlayerSegment(uint8_t* data, size_t size, dev_t device, ino_t inode)
      : data_(data), size_(size), device_(device), inode_(inode) {}
  void SetOwner(const ProcessIdentity& owner);
  uint8_t* data_;
  size_t size_;
  dev_t device_;
  ino_t inode_;
};

}  // namespace tavlo::host
