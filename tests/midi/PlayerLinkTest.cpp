#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "host/PlayerSegment.h"
#include "midi/PlayerLink.h"

namespace tavlo::midi {
namespace {

// A segment laid out as the player's header, under a name of this test's own.
class FakePlayerSegment {
 public:
  FakePlayerSegment(const char* signature, uint16_t version, size_t size = 64)
      : name_("/tavlo-test-player-" + std::to_string(::getpid())) {
    const int fd = ::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    auto* data =
        static_cast<uint8_t*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    std::memcpy(data + host::PlayerSegment::kSignatureOffset, signature, 5);
    data[host::PlayerSegment::kVersionOffset] = version & 0xFF;
    data[host::PlayerSegment::kVersionOffset + 1] = version >> 8;
    ::munmap(data, size);
    ::close(fd);
  }
  ~FakePlayerSegment() { ::shm_unlink(name_.c_str()); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

TEST(PlayerLink, WithoutAPlayerTheSignatureIsFiveNuls) {
  PlayerLink link;
  link.Detect("/tavlo-test-no-player-" + std::to_string(::getpid()));
  EXPECT_EQ(link.Signature(), std::string(5, '\0'));
  EXPECT_FALSE(link.Resident());
  EXPECT_EQ(link.VersionWord(), 0);
}

TEST(PlayerLink, FindsThePlayerAndItsVersion) {
  FakePlayerSegment segment("KEBRI", 0x4061);
  PlayerLink link;
  link.Detect(segment.Name());
  EXPECT_TRUE(link.Resident());
  EXPECT_EQ(link.VersionWord(), 0x4061);
  EXPECT_TRUE(link.TakesMessages());
}

TEST(PlayerLink, AnotherSignatureIsNoPlayer) {
  FakePlayerSegment segment("OTHER", 0x4061);
  PlayerLink link;
  link.Detect(segment.Name());
  EXPECT_EQ(link.Signature(), "OTHER");
  EXPECT_FALSE(link.Resident());
  EXPECT_EQ(link.VersionWord(), 0);
}

TEST(PlayerLink, ASegmentTooSmallForTheHeaderIsNoPlayer) {
  FakePlayerSegment segment("KEBRI", 0x4061, host::PlayerSegment::kHeaderSize - 1);
  PlayerLink link;
  link.Detect(segment.Name());
  EXPECT_FALSE(link.Resident());
}

}  // namespace
}  // namespace tavlo::midi
