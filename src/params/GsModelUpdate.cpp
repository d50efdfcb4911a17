/*
 * Keeps the editor's model in step with the memory that stands for the module. A message goes into
 * the memory first; the addresses it wrote are then turned back into model cells, and each cell
 * takes the value read from the memory rather than from the message. The range check sits in
 * TakeValue, so a differing value is either stored unaltered or listed as refused, while an equal
 * one is not listed at all.
 */
#include "params/GsModelUpdate.h"

namespace tavlo::params {

namespace {

// The model takes the module's value of a cell unless it holds it already;
// one it cannot hold is refused.
void Take(ParameterModel& model, const ModelCell& cell, int value, ModelChanges& changes) {
  if (value == ValueOf(model, cell)) return;
  (TakeValue(model, cell, value) ? changes.cells : changes.refused).push_back(cell);
}

void Take(const gs::GsMemory& memory, ParameterModel& model, const ModelCell& cell, gs::Model where,
          gs::Address address, ModelChanges& changes) {
  // A negative result is not a value, so the cell is left alone.
  const int value = memory.Read(where, address);
  if (value >= 0) Take(model, cell, value, changes);
}

// A part's bend range is its bend source's pitch depth, without the bias.
void TakeBendRange(const gs::GsMemory& memory, ParameterModel& model, int part,
                   ModelChanges& changes) {
  // A stored 66 becomes 66 - 64 = 2 semitones. A depth below 64 comes out negative, which
  // TakeValue refuses because this row's range starts at 0.
  Take(model, {ModelCell::Table::PartValue, Row::BendRange, part},
       memory.Read(gs::Model::Gs, BendRangeAddress(part)) - kBendRangeBias, changes);
}

}  // namespace

bool TakeValue(ParameterModel& model, const ModelCell& cell, int value) {
  const CellRange range = RangeOf(model, cell);
  if (value < range.minimum || value > range.maximum) return false;
  SetValue(model, cell, value);
  // The All screen edits its current field through the working value.
  if (cell.table == ModelCell::Table::SystemValue && cell.row == model.systemField)
    model.systemWorkingValue = value;
  return true;
}

void TakeModuleValue(const gs::GsMemory& memory, ParameterModel& model, gs::Model where,
                     gs::Address address, ModelChanges& changes) {
  // Both lookups run because one address can stand for two cells: the current part's bend pitch
  // depth is a PatchControl cell and also that part's bend range.
  if (const auto cell = CellAt(where, address, model.currentPart))
    Take(memory, model, *cell, where, address, changes);
  if (const int part = BendRangePartAt(where, address)) TakeBendRange(memory, model, part, changes);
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

  // A reset is followed cell by cell instead of by written ranges. The display pattern is passed
  // over and keeps what the model has.
  if (changes.update.kind == gs::GsUpdate::Kind::Reset) {
    for (const ModelCell& cell : CellsInTheModule())
      if (cell.table != ModelCell::Table::DisplayPattern)
        if (const auto at = MemoryAddressOf(cell, part)) take(cell, at->model, at->address);
    // Bend ranges need a pass of their own, since the bias has to come off the value.
    for (int bendPart = 1; bendPart <= kParts; ++bendPart)
      TakeBendRange(memory, model, bendPart, changes);
    return changes;
  }
  // One message can span several cells, so each written address is looked up by itself; those that
  // stand for no cell are passed over.
  for (const gs::AddressRange& range : changes.update.Ranges())
    for (int i = 0; i < range.count; ++i) {
      const gs::Address address = range.first + static_cast<gs::Address>(i);
      if (const auto cell = CellAt(range.model, address, part)) take(*cell, range.model, address);
      if (const int bendPart = BendRangePartAt(range.model, address))
        TakeBendRange(memory, model, bendPart, changes);
    }
  return changes;
}

}  // namespace tavlo::params
