#include "params/GsModelUpdate.h"

namespace tavlo::params {

namespace {

void Take(const gs::GsMemory& memory, ParameterModel& model, const ModelCell& cell, gs::Model where,
          gs::Address address, ModelChanges& changes) {
  const int value = memory.Read(where, address);
  if (value < 0 || value == ValueOf(model, cell)) return;
  const CellRange range = RangeOf(model, cell);
  if (value < range.minimum || value > range.maximum) {
    changes.refused.push_back(cell);
    return;
  }
  SetValue(model, cell, value);
  if (cell.table == ModelCell::Table::SystemValue && cell.row == model.systemField)
    model.systemWorkingValue = value;
  changes.cells.push_back(cell);
}

}  // namespace

void TakeModuleValue(const gs::GsMemory& memory, ParameterModel& model, gs::Model where,
                     gs::Address address, ModelChanges& changes) {
  if (const auto cell = CellAt(where, address, model.currentPart))
    Take(memory, model, *cell, where, address, changes);
}

ModelChanges ApplyGsMessage(gs::GsMemory& memory, ParameterModel& model,
                            std::span<const uint8_t> message) {
  ModelChanges changes;
  changes.update = memory.Apply(message);
  if (!changes.update.Taken()) return changes;
  const int part = model.currentPart;
  const bool kitKept = changes.update.kind == gs::GsUpdate::Kind::Reset ||
                       changes.update.kind == gs::GsUpdate::Kind::Program;
  const auto take = [&](const ModelCell& cell, gs::Model where, gs::Address address) {
    if (kitKept && cell.table == ModelCell::Table::Drum) return;
    Take(memory, model, cell, where, address, changes);
  };

  // A part's bend range is its bend source's pitch depth, without the bias.
  const auto takeBendRange = [&](int bendPart) {
    const ModelCell cell{ModelCell::Table::PartValue, Row::BendRange, bendPart};
    const int value = memory.Read(gs::Model::Gs, BendRangeAddress(bendPart)) - kBendRangeBias;
    if (value == ValueOf(model, cell)) return;
    const CellRange range = RangeOf(model, cell);
    if (value < range.minimum || value > range.maximum) {
      changes.refused.push_back(cell);
      return;
    }
    SetValue(model, cell, value);
    changes.cells.push_back(cell);
  };

  if (changes.update.kind == gs::GsUpdate::Kind::Reset) {
    for (const ModelCell& cell : CellsInTheModule())
      if (cell.table != ModelCell::Table::DisplayPattern)
        if (const auto at = MemoryAddressOf(cell, part)) take(cell, at->model, at->address);
    for (int bendPart = 1; bendPart <= kParts; ++bendPart) takeBendRange(bendPart);
    return changes;
  }
  for (const gs::AddressRange& range : changes.update.Ranges())
    for (int i = 0; i < range.count; ++i) {
      const gs::Address address = range.first + static_cast<gs::Address>(i);
      if (const auto cell = CellAt(range.model, address, part)) take(*cell, range.model, address);
      if (const int bendPart = BendRangePartAt(range.model, address)) takeBendRange(bendPart);
    }
  return changes;
}

}  // namespace tavlo::params
