#include "params/ModuleFollow.h"

#include <span>

namespace tavlo::params {

void ModuleFollow::Forget() { port_ = -1; }

ModelChanges ModuleFollow::Follow(const host::GsMemoryArea& area, int port, ParameterModel& model) {
  ModelChanges changes;
  if (!area.Present()) return changes;
  const uint32_t changeCount = area.ChangeCount();
  // The first look takes what differs from the GS reset (the rest is the
  // editor's own start, the master volume the player's percent); another
  // port takes every value, whatever the last look saw.
  const bool whole = port != port_ && port_ >= 0;
  if (port != port_) {
    if (port_ < 0) mirror_ = gs::GsMemory();
    port_ = port;
    // Odd never comes from a chunk's word: every chunk is read.
    seen_.fill(1);
  } else if (changeCount == changeCount_) {
    return changes;
  }
  changeCount_ = changeCount;
  std::array<uint8_t, host::GsMemoryArea::kChunkBytes> bytes{};
  for (size_t chunk = 0; chunk < host::GsMemoryArea::kChunks; ++chunk) {
    // 0: a chunk the player has not written yet.
    const uint32_t now = area.ChunkCount(port, chunk);
    if (now == seen_[chunk] || now == 0) continue;
    uint32_t count = 0;
    if (!area.ReadChunk(port, chunk, bytes, count)) continue;
    seen_[chunk] = count;
    const size_t first = chunk * host::GsMemoryArea::kChunkBytes;
    const std::span<const uint8_t> held = mirror_.Bytes();
    for (size_t i = 0; i < host::GsMemoryArea::ChunkSize(chunk); ++i) {
      if (held[first + i] == bytes[i] && !whole) continue;
      mirror_.Load(first + i, std::span(bytes).subspan(i, 1));
      if (const auto place = gs::GsMemory::PlaceOf(first + i))
        TakeModuleValue(mirror_, model, place->model, place->address, changes);
    }
  }
  return changes;
}

}  // namespace tavlo::params
