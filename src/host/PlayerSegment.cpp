/*
 * Finds, creates, maps and removes the memory-mapped file that the player and its readers share,
 * and tells whether the process that owns it still runs. A new segment is sized, mapped and given
 * its owner under a temporary name, then renamed into place; Publish writes the signature last, so
 * a reader checks that first. Opening goes through one helper that refuses links and files of
 * other users. Ownership rests on process id plus start time from /proc, which is also what the
 * process watch compares. The start-up lock is separate and has to be taken by the caller around
 * these steps.
 */
#include "host/PlayerSegment.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tavlo::host {
ProcessIdentity ProcessIdentity::Self() {
  // Start time 0 stands in when /proc gives no answer for this process.
  return Of(::getpid()).value_or(ProcessIdentity{::getpid(), 0});
}

std::optional<ProcessIdentity> ProcessIdentity::Of(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // The command name in parentheses may hold anything; the fields follow
  // its last ')'. Field 3 is the state, field 22 the start time.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;
  std::string skipped;
  // Skips the 18 fields 4 to 21, so the next read yields field 22. The state, field 3, was
  // consumed above.
  for (int field = 4; field < 22; ++field) fields >> skipped;
  uint64_t startTime = 0;
  if (!(fields >> startTime)) return std::nullopt;
  return ProcessIdentity{pid, startTime};
}

// An empty result from Of also differs from identity, so a process already gone is marked as ended
// here for good.
ProcessWatch::ProcessWatch(const ProcessIdentity& identity) : identity_(identity) {
  // Through syscall: this C library's declaration lacks C linkage for C++.
  fd_ = identity.pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, identity.pid, 0)) : -1;
  // Opened first, checked after: the pidfd is then surely of that process.
  ended_ = ProcessIdentity::Of(identity.pid) != identity;
}

ProcessWatch::~ProcessWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool ProcessWatch::Ended() const {
  if (ended_) return true;
  if (fd_ < 0) return ProcessIdentity::Of(identity_.pid) != identity_;
  pollfd watched{fd_, POLLIN, 0};
  // The zero timeout makes this a check without waiting. A failed poll returns -1 and counts as
  // still running.
  return ::poll(&watched, 1, 0) > 0;
}

namespace {

constexpr int kOtherNames = 7;

bool ShmName(const std::string& name) {
  return name.size() > 1 && name.size() < 200 && name[0] == '/' &&
         name.find('/', 1) == std::string::npos;
}

// A directory of this user's that no one else may enter or write.
bool PrivateDirectory(const char* path) {
  struct stat info {};
  // The mask 077 covers the group and other bits: mode 0700 passes, 0750 leaves 050 and is
  // refused.
  return path != nullptr && path[0] == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Whether another user holds the name: anything there but a regular file
// of this user's (or nothing).
bool HeldByOther(const std::string& path) {
  struct stat info {};
  // Only a missing file means the name is free; if the look-up fails for another reason, the name
  // counts as held.
  if (::lstat(path.c_str(), &info) != 0) return errno != ENOENT;
  return !S_ISREG(info.st_mode) || info.st_uid != ::getuid();
}

// Opens a regular file of this user's, never through a link.
int OpenOwn(const std::string& path, int flags, std::string* error) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat info {};
  // Checks the opened descriptor, not the path, so the answer holds for this very file even if the
  // name is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
    if (error) *error = path + ": not a file of this user's";
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string RandomSuffix() {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits))
    bits = static_cast<uint64_t>(::getpid()) << 32 ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // 16 hex digits and the closing NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

}  // namespace

std::string PlayerSegment::Name() {
  // KEBRI_SEGMENT names another segment (tests, a second player); it is a
  // name of the shared-memory namespace, nothing else.
  std::string base = "/kebri-" + std::to_string(::getuid());
  // A KEBRI_SEGMENT that is no valid shared-memory name is ignored, and the choice goes on to the
  // runtime directory.
  if (const char* name = std::getenv("KEBRI_SEGMENT"); name && ShmName(name)) {
    base = name;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); PrivateDirectory(runtime)) {
    return std::string(runtime) + (std::string(runtime).ends_with('/') ? "kebri" : "/kebri");
  }
  // /dev/shm is everyone's: a name another user took is passed over, the
  // same way by the player and the editor.
  for (int other = 0; other <= kOtherNames; ++other) {
    const std::string name = other == 0 ? base : base + "." + std::to_string(other);
    if (!HeldByOther(PathOf(name))) return name;
  }
  // With all eight names held, the first is returned; OpenOwn then turns it down.
  return base;
}

std::string PlayerSegment::PathOf(const std::string& name) {
  // "/kebri-1000" becomes "/dev/shm/kebri-1000", while "/run/user/1000/kebri" has a second slash
  // and stays a path.
  return ShmName(name) ? "/dev/shm" + name : name;
}

std::unique_ptr<PlayerSegment> PlayerSegment::OpenExisting(const std::string& name) {
  const int fd = OpenOwn(PathOf(name), O_RDWR, nullptr);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || static_cast<size_t>(info.st_size) < kHeaderSize) {
    ::close(fd);
    return nullptr;
  }
  // The mapping takes the file's own size, not kSize, so a segment of an older layout may end
  // before the later areas; Holds tells whether an area is there.
  const size_t size = static_cast<size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return nullptr;
  return std::unique_ptr<PlayerSegment>(
      new PlayerSegment(static_cast<uint8_t*>(map), size, info.st_dev, info.st_ino));
}

std::unique_ptr<PlayerSegment> PlayerSegment::Create(const std::string& name, std::string& error) {
  const std::string path = PathOf(name);
  std::string temporary;
  int fd = -1;
  // O_EXCL makes the open fail if the temporary name exists, and each attempt draws a new suffix.
  // After eight failures the last error is reported.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = path + ".new-" + RandomSuffix();
    fd = OpenOwn(temporary, O_RDWR | O_CREAT | O_EXCL, &error);
  }
  if (fd < 0) {
    error = "cannot make the shared segment: " + error;
    return nullptr;
  }
  const auto fail = [&](const char* what) {
    // The message is built before close and unlink, since either may change errno.
    error =
        std::string("cannot ") + what + " the shared segment " + path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return nullptr;
  };
  struct stat info {};
  // Growing the empty file fills it with zeros, so until Publish it shows no signature and layout
  // version 0.
  if (::ftruncate(fd, static_cast<off_t>(kSize)) != 0 || ::fstat(fd, &info) != 0)
    return fail("size");
  void* map = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return fail("map");
  std::unique_ptr<PlayerSegment> segment(
      new PlayerSegment(static_cast<uint8_t*>(map), kSize, info.st_dev, info.st_ino));
  segment->SetOwner(ProcessIdentity::Self());
  // The rename replaces an older segment in one step. Processes that mapped the old one keep it
  // and can notice the change through StillAt.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("place");
  ::close(fd);
  return segment;
}

void PlayerSegment::Remove(const std::string& name) {
  // Only a file of this user's; in /dev/shm the kernel refuses another's.
  if (!HeldByOther(PathOf(name))) ::unlink(PathOf(name).c_str());
}

PlayerSegment::StartUpLock::StartUpLock(const std::string& name) {
  // If the file cannot be opened, fd_ stays -1 and the object holds no lock.
  fd_ = OpenOwn(LockPathOf(name), O_RDWR | O_CREAT, nullptr);
  if (fd_ >= 0)
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

PlayerSegment::StartUpLock::~StartUpLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool PlayerSegment::StillAt(const std::string& name) const {
  // The mapping keeps its inode in use, so a new file cannot get the same number while this object
  // lives.
  struct stat info {};
  return ::lstat(PathOf(name).c_str(), &info) == 0 && info.st_dev == device_ &&
         info.st_ino == inode_;
}

PlayerSegment::~PlayerSegment() { ::munmap(data_, size_); }

std::string PlayerSegment::Signature() const {
  std::string signature(kSignatureLength, '\0');
  for (size_t i = 0; i < kSignatureLength; ++i)
    signature[i] = static_cast<char>(Byte(kSignatureOffset + i).load(std::memory_order_acquire));
  return signature;
}

ProcessIdentity PlayerSegment::Owner() const {
  if (size_ < kHeaderSize) return {};
  const uint32_t pid = Word(kPidOffset).load(std::memory_order_acquire);
  uint64_t startTime = 0;
  // Reads from the highest byte down: stored bytes 34 12 00... give 0x12 first, then 0x1234.
  for (int i = 7; i >= 0; --i)
    startTime = startTime << 8 | Byte(kStartTimeOffset + static_cast<size_t>(i)).load();
  return {static_cast<pid_t>(pid), startTime};
}

bool PlayerSegment::OwnerAlive() const {
  const ProcessIdentity owner = Owner();
  const auto running = ProcessIdentity::Of(owner.pid);
  // The start time must match too, or a later process with the same id would pass for the player.
  return running && *running == owner;
}

void PlayerSegment::SetOwner(const ProcessIdentity& owner) {
  // The start time goes in before the pid, whose release store pairs with the acquire load in
  // Owner: a reader that sees the new pid sees its start time.
  for (size_t i = 0; i < 8; ++i)
    Byte(kStartTimeOffset + i).store(static_cast<uint8_t>(owner.startTime >> (8 * i)));
  Word(kPidOffset).store(static_cast<uint32_t>(owner.pid), std::memory_order_release);
}

uint32_t PlayerSegment::LayoutVersion() const {
  return Word(PlayerProtocol::kLayoutOffset).load(std::memory_order_acquire);
}

uint32_t PlayerSegment::SongNumber() const {
  return Word(PlayerProtocol::kSongNumberOffset).load(std::memory_order_acquire);
}

void PlayerSegment::SetSongNumber(uint32_t number) const {
  Word(PlayerProtocol::kSongNumberOffset).store(number, std::memory_order_release);
}

void PlayerSegment::Publish() {
  // Low byte first: offset 0x040 is stored as 40 00. The segment word after it keeps the zero from
  // creation.
  Byte(kServiceEntryOffset).store(kMailboxOffset & 0xFF);
  Byte(kServiceEntryOffset + 1).store(kMailboxOffset >> 8);
  Word(PlayerProtocol::kLayoutOffset)
      .store(PlayerProtocol::kLayoutVersion, std::memory_order_relaxed);
  const char* signature = "KEBRI";
  // Written in order, so "I" comes last; until then Signature returns an incomplete string that
  // does not match.
  for (size_t i = 0; i < kSignatureLength; ++i)
    Byte(kSignatureOffset + i).store(static_cast<uint8_t>(signature[i]), std::memory_order_release);
}

void PlayerSegment::Withdraw() {
  // Clearing starts at "K", so the signature stops matching with the first store. Owner and tables
  // stay as they are.
  for (size_t i = 0; i < kSignatureLength; ++i)
    Byte(kSignatureOffset + i).store(0, std::memory_order_release);
}

}  // namespace tavlo::host
