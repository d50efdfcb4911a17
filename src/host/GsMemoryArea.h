#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/PlayerProtocol.h"
#include "host/PlayerSegment.h"

namespace tavlo::host {

// The module's memory of each port as the player publishes it in its
// segment (layout 3 on): one thread writes (the player's), any reader takes
// whole chunks, each from one moment, and looks at a chunk only when its
// change word moved.
class GsMemoryArea {
 public:
  static constexpr size_t kBytes = PlayerProtocol::GsArea::kBytes;
  static constexpr size_t kChunkBytes = PlayerProtocol::GsArea::kChunkBytes;
  static constexpr size_t kChunks = PlayerProtocol::GsArea::kChunks;

  explicit GsMemoryArea(const PlayerSegment& segment) : segment_(segment) {}
  // Whether the segment holds the area (a player of layout 3 or later).
  bool Present() const;

  // Player side: the bytes from offset (of the memory's storage) on, then
  // the header's change word.
  void Publish(int port, size_t offset, std::span<const uint8_t> bytes) const;
  // The header's change word: a reader that finds it as it was skips the rest.
  uint32_t ChangeCount() const;
  // A chunk's change word (even when it is not being written).
  uint32_t ChunkCount(int port, size_t chunk) const;
  // Copies a chunk (kChunkBytes, or fewer for the last) into out and gives
  // its change word; false when the writer was busy through every try.
  bool ReadChunk(int port, size_t chunk, std::span<uint8_t> out, uint32_t& count) const;
  static size_t ChunkSize(size_t chunk) {
    return chunk + 1 < kChunks ? kChunkBytes : kBytes - chunk * kChunkBytes;
  }

 private:
  std::atomic_ref<uint32_t> Counter(int port, size_t chunk) const;
  size_t ByteAt(int port, size_t offset) const;

  const PlayerSegment& segment_;
};

}  // namespace tavlo::host
