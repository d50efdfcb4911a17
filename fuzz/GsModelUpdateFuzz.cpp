// Messages from outside (a .syx file, a module's reply) into the editor's
// model through the module's memory: every value the model takes must be
// the module's and within what the model keeps, whatever the bytes.
#include <cstddef>
#include <cstdint>

#include "gs/GsMemory.h"
#include "host/outputs/MessageAssembler.h"
#include "midi/MessageText.h"
#include "params/GsModelUpdate.h"
#include "params/ModelSetUp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavlo;
  if (size < 1) return 0;
  params::ParameterModel model;
  midi::MessageTemplates templates;
  params::InitParameterModel(model, templates);
  model.PartValueTable[midi::Row::PartialReserve][params::kMaximumColumn] = 24;
  model.currentPart = 1 + data[0] % params::kParts;
  gs::GsMemory memory;
  host::outputs::MessageAssembler assembler;
  const auto cells = params::CellsInTheModule();
  for (size_t i = 1; i < size; ++i) {
    const auto message = assembler.Feed(data[i]);
    if (message.empty()) continue;
    const params::ModelChanges changes = params::ApplyGsMessage(memory, model, message);
    for (const params::ModelCell& cell : changes.cells) {
      const auto at = params::MemoryAddressOf(cell, model.currentPart);
      if (!at || memory.Read(at->model, at->address) != params::ValueOf(model, cell))
        __builtin_trap();
    }
    for (const params::ModelCell& cell : cells) {
      const params::CellRange range = params::RangeOf(model, cell);
      const int value = params::ValueOf(model, cell);
      if (value < range.minimum || value > range.maximum) __builtin_trap();
    }
  }
  return 0;
}
