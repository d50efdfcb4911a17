#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavlo::host {

// The per-user shared-memory segment in which the resident player keeps its
// header and tables (the stand-in for the memory behind its timer handler).
class PlayerSegment {
 public:
  // Layout of the header at the start of the segment.
  static constexpr size_t kSignatureOffset = 2;  // five bytes "KEBRI"
  static constexpr size_t kSignatureLength = 5;
  static constexpr size_t kVersionOffset = 8;  // version word, little-endian
  static constexpr size_t kHeaderSize = 16;

  // The segment's well-known name for this user.
  static std::string Name();
  // Maps an existing segment read-write; nullptr when no player made one or
  // it is too small to hold the header.
  static std::unique_ptr<PlayerSegment> OpenExisting(const std::string& name = Name());

  ~PlayerSegment();
  PlayerSegment(const PlayerSegment&) = delete;
  PlayerSegment& operator=(const PlayerSegment&) = delete;

  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  PlayerSegment(uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t* data_;
  size_t size_;
};

}  // namespace tavlo::host
