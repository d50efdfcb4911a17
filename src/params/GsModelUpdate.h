#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gs/GsMemory.h"
#include "params/ModelAddresses.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// What a message to the module changed in the editor's model.
struct ModelChanges {
  gs::GsUpdate update;             // what the module's memory took
  std::vector<ModelCell> cells;    // the model's values that took the module's
  std::vector<ModelCell> refused;  // the module holds a value the model cannot: it keeps its own
};

// Applies a message (a data set, a reset, a program change) to the memory
// that stands for the module, then gives every model value whose address it
// wrote the value the module now holds. A reset sets the part, system and
// controller-assignment values; the drum setup is the kit's own after a
// reset or a new kit, which the configuration's kit defaults stand for, so
// those leave it to KitCheck.
ModelChanges ApplyGsMessage(gs::GsMemory& memory, ParameterModel& model,
                            std::span<const uint8_t> message);
// Gives a model value the module's value: false, and nothing stored, when
// it lies outside the range the model keeps. The All screen's working value
// follows its field.
bool TakeValue(ParameterModel& model, const ModelCell& cell, int value);
// Gives the model value at an address of the module (for the current part,
// as CellAt takes it, and a part's bend range at its bend depth) the value
// the memory holds, and notes it in changes.
void TakeModuleValue(const gs::GsMemory& memory, ParameterModel& model, gs::Model where,
                     gs::Address address, ModelChanges& changes);

}  // namespace tavlo::params
