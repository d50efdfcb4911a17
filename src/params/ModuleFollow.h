#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gs/GsMemory.h"
#include "host/GsMemoryArea.h"
#include "params/GsModelUpdate.h"
#include "params/ModelAddresses.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// Keeps the model in step with the module's memory the player publishes:
// a pass looks at one word while nothing changed, and otherwise copies only
// the chunks whose change word moved, giving every model value whose bytes
// changed the value the module now holds.
class ModuleFollow {
 public:
  // The values of one port's module (0 A, 1 B) that changed since the last
  // look; the first look (after Forget too) takes what differs from the GS
  // reset's values, a look at the other port every value.
  ModelChanges Follow(const host::GsMemoryArea& area, int port, ParameterModel& model);
  // A new song or player: the next look is a first one.
  void Forget();
  // The module's memory as last read.
  const gs::GsMemory& Memory() const { return mirror_; }

 private:
  gs::GsMemory mirror_;
  std::array<uint32_t, host::GsMemoryArea::kChunks> seen_{};
  uint32_t changeCount_ = 0;
  int port_ = -1;
};

}  // namespace tavlo::params
