/*
 * Reads, compares and restores the values of a setup as one flat list of 16-bit numbers.
 * SetupCells fixes the order, and a place in that list is the key that PlaceValue, SetPlaceValue,
 * CellChange and the snapshot share. A snapshot is filled by Take or by the first TakeChanges;
 * later calls of TakeChanges yield the edits made since, and Apply replays such a list forwards or
 * backwards.
 */
#include "params/ModelSnapshot.h"

namespace tavlo::params {

namespace {

using Table = ModelCell::Table;

constexpr int kLastPartRow = 20;
constexpr int kLastStoredSystemValue = 14;

std::vector<ModelCell> BuildSetupCells() {
  std::vector<ModelCell> cells;
  for (int k = 0; k <= kLastStoredSystemValue; ++k) cells.push_back({Table::SystemValue, k});
  // The receive channels first: a value sent on a part's channel after a
  // restored channel goes to the part it belongs to.
  for (int part = 1; part <= kParts; ++part)
    cells.push_back({Table::PartValue, Row::Channel, part});
  for (int row = 0; row <= kLastPartRow; ++row)
    if (row != Row::Channel)
      for (int part = 1; part <= kParts; ++part) cells.push_back({Table::PartValue, row, part});
  AppendPatchDrumAndDisplayCells(cells);
  return cells;
}

}  // namespace

std::span<const ModelCell> SetupCells() {
  // Built once, on the first call, so the span stays valid and a place means the same cell for the
  // whole run.
  static const std::vector<ModelCell> cells = BuildSetupCells();
  return cells;
}

uint16_t DrumKitMarkerPlace() { return static_cast<uint16_t>(SetupCells().size()); }

int16_t PlaceValue(const ParameterModel& model, uint16_t place) {
  const auto cells = SetupCells();
  // The marker stands one past the last cell. A place beyond that also reads the marker instead of
  // running off the list.
  if (place >= cells.size()) return static_cast<int16_t>(model.drumKitMarker);
  return static_cast<int16_t>(ValueOf(model, cells[place]));
}

void SetPlaceValue(ParameterModel& model, uint16_t place, int value) {
  const auto cells = SetupCells();
  if (place >= cells.size())
    model.drumKitMarker = value;
  else
    SetValue(model, cells[place], value);
}

void ModelSnapshot::Take(const ParameterModel& model) {
  values_.resize(SetupCells().size() + 1);
  for (uint16_t i = 0; i < values_.size(); ++i) values_[i] = PlaceValue(model, i);
}

std::vector<CellChange> ModelSnapshot::Changes(const ParameterModel& model) const {
  std::vector<CellChange> changes;
  // The loop runs over the stored values, so a snapshot that was never taken reports no changes.
  for (uint16_t i = 0; i < values_.size(); ++i) {
    const int16_t now = PlaceValue(model, i);
    if (now != values_[i]) changes.push_back({i, values_[i], now});
  }
  return changes;
}

std::vector<CellChange> ModelSnapshot::TakeChanges(const ParameterModel& model) {
  if (values_.empty()) {
    Take(model);
    return {};
  }
  std::vector<CellChange> changes = Changes(model);
  for (const CellChange& change : changes) values_[change.cell] = change.after;
  return changes;
}

void ModelSnapshot::Apply(ParameterModel& model, std::span<const CellChange> changes, bool after) {
  for (const CellChange& change : changes) {
    const int16_t value = after ? change.after : change.before;
    SetPlaceValue(model, change.cell, value);
    // Kept in step with the model, or the next TakeChanges would report an undo as a new edit. A
    // snapshot never taken stays empty.
    if (change.cell < values_.size()) values_[change.cell] = value;
  }
}

}  // namespace tavlo::params
