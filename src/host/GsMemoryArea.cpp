/*
 * Writes a port's memory into the player's segment and copies it out again in chunks. Each chunk
 * has its own sequence counter, and one change word covers the whole area. A reader goes from
 * coarse to fine: ChangeCount, then ChunkCount, then ReadChunk. The bytes are relaxed atomics,
 * since the counters decide whether a copy is whole.
 */
#include "host/GsMemoryArea.h"

#include <algorithm>
#include <atomic>

#include "gs/AddressMap.h"
#include "host/SequenceWord.h"

namespace tavlo::host {
namespace {

namespace Area = PlayerProtocol::GsArea;
static_assert(Area::kBytes == static_cast<size_t>(gs::storage::kBytes));

}  // namespace

bool GsMemoryArea::Present() const {
  // An older player's segment ends before it.
  return segment_.Holds(PlayerProtocol::kGsMemoryOffset, Area::kSize);
}

// Counters are 4 bytes each, in a row per port. Neither port nor chunk is checked here.
std::atomic_ref<uint32_t> GsMemoryArea::Counter(int port, size_t chunk) const {
  return segment_.Word(PlayerProtocol::kGsMemoryOffset + Area::kPortsOffset +
                       static_cast<size_t>(port) * Area::kPortSize + Area::kCounterOffset +
                       4 * chunk);
}

size_t GsMemoryArea::ByteAt(int port, size_t offset) const {
  return PlayerProtocol::kGsMemoryOffset + Area::kPortsOffset +
         static_cast<size_t>(port) * Area::kPortSize + Area::kBytesOffset + offset;
}

// Bytes past the end of the area are cut off, and an offset at or past it publishes nothing.
void GsMemoryArea::Publish(int port, size_t offset, std::span<const uint8_t> bytes) const {
  if (!Present() || offset >= kBytes) return;
  const size_t end = std::min(kBytes, offset + bytes.size());
  for (size_t at = offset; at < end;) {
    const size_t chunk = at / kChunkBytes;
    // Only the touched part of a chunk is written: 5 bytes from kChunkBytes - 2 put two in chunk 0
    // and three in chunk 1.
    const size_t chunkEnd = std::min(end, (chunk + 1) * kChunkBytes);
    WriteSequenced(Counter(port, chunk), [&] {
      for (size_t i = at; i < chunkEnd; ++i)
        segment_.Byte(ByteAt(port, i)).store(bytes[i - offset], std::memory_order_relaxed);
    });
    at = chunkEnd;
  }
  // Comes after the chunks, with release order, so a reader that sees the new count also sees
  // their counters moved.
  segment_.Word(PlayerProtocol::kGsChangeOffset).fetch_add(1, std::memory_order_release);
}

uint32_t GsMemoryArea::ChangeCount() const {
  return segment_.Word(PlayerProtocol::kGsChangeOffset).load(std::memory_order_acquire);
}

uint32_t GsMemoryArea::ChunkCount(int port, size_t chunk) const {
  return Counter(port, chunk).load(std::memory_order_acquire);
}

bool GsMemoryArea::ReadChunk(int port, size_t chunk, std::span<uint8_t> out,
                             uint32_t& count) const {
  if (chunk >= kChunks || !Present()) return false;
  const size_t size = std::min(out.size(), ChunkSize(chunk));
  const auto read = ReadSequenced(Counter(port, chunk), [&] {
    for (size_t i = 0; i < size; ++i)
      out[i] = segment_.Byte(ByteAt(port, chunk * kChunkBytes + i)).load(std::memory_order_relaxed);
  });
  // On failure count keeps its old value and out may hold a mixture, so neither may be used.
  if (!read) return false;
  count = *read;
  return true;
}

}  // namespace tavlo::host
