#include "host/PlayerSegment.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tavlo::host {
ProcessIdentity ProcessIdentity::Self() {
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
  for (int field = 4; field < 22; ++field) fields >> skipped;
  uint64_t startTime = 0;
  if (!(fields >> startTime)) return std::nullopt;
  return ProcessIdentity{pid, startTime};
}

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
  return ::poll(&watched, 1, 0) > 0;
}

std::string PlayerSegment::Name() {
  // KEBRI_SEGMENT names another segment (tests, a second player); it is a
  // name of the shared-memory namespace, nothing else.
  if (const char* name = std::getenv("KEBRI_SEGMENT")) {
    const std::string text(name);
    if (text.size() > 1 && text.size() < 200 && text[0] == '/' &&
        text.find('/', 1) == std::string::npos)
      return text;
  }
  return "/kebri-" + std::to_string(::getuid());
}

std::unique_ptr<PlayerSegment> PlayerSegment::OpenExisting(const std::string& name) {
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Only a segment of our own user is trusted as the player's.
  if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() ||
      static_cast<size_t>(info.st_size) < kHeaderSize) {
    ::close(fd);
    return nullptr;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return nullptr;
  return std::unique_ptr<PlayerSegment>(new PlayerSegment(static_cast<uint8_t*>(map), size));
}

std::unique_ptr<PlayerSegment> PlayerSegment::Create(const std::string& name, std::string& error) {
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot make the shared segment " + name + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::ftruncate(fd, static_cast<off_t>(kSize)) != 0) {
    error = "cannot size the shared segment " + name + ": " + std::strerror(errno);
    ::close(fd);
    ::shm_unlink(name.c_str());
    return nullptr;
  }
  void* map = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    error = "cannot map the shared segment " + name + ": " + std::strerror(errno);
    ::shm_unlink(name.c_str());
    return nullptr;
  }
  std::unique_ptr<PlayerSegment> segment(new PlayerSegment(static_cast<uint8_t*>(map), kSize));
  segment->SetOwner(ProcessIdentity::Self());
  return segment;
}

void PlayerSegment::Remove(const std::string& name) { ::shm_unlink(name.c_str()); }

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
  for (int i = 7; i >= 0; --i)
    startTime = startTime << 8 | Byte(kStartTimeOffset + static_cast<size_t>(i)).load();
  return {static_cast<pid_t>(pid), startTime};
}

bool PlayerSegment::OwnerAlive() const {
  const ProcessIdentity owner = Owner();
  const auto running = ProcessIdentity::Of(owner.pid);
  return running && *running == owner;
}

void PlayerSegment::SetOwner(const ProcessIdentity& owner) {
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
  Byte(kServiceEntryOffset).store(kMailboxOffset & 0xFF);
  Byte(kServiceEntryOffset + 1).store(kMailboxOffset >> 8);
  Word(PlayerProtocol::kLayoutOffset)
      .store(PlayerProtocol::kLayoutVersion, std::memory_order_relaxed);
  const char* signature = "KEBRI";
  for (size_t i = 0; i < kSignatureLength; ++i)
    Byte(kSignatureOffset + i).store(static_cast<uint8_t>(signature[i]), std::memory_order_release);
}

void PlayerSegment::Withdraw() {
  for (size_t i = 0; i < kSignatureLength; ++i)
    Byte(kSignatureOffset + i).store(0, std::memory_order_release);
}

}  // namespace tavlo::host
