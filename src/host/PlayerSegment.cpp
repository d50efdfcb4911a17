#include "host/PlayerSegment.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlo::host {

std::string PlayerSegment::Name() { return "/kebri-" + std::to_string(::getuid()); }

std::unique_ptr<PlayerSegment> PlayerSegment::OpenExisting(const std::string& name) {
  const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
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

PlayerSegment::~PlayerSegment() { ::munmap(data_, size_); }

}  // namespace tavlo::host
