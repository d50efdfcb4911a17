#include "params/ModelSnapshot.h"

#include "params/ModelTables.h"

namespace tavlo::params {

namespace {

using Table = ModelCell::Table;

constexpr int kLastPartRow = 20;
constexpr int kLastStoredSystemValue = 14;
constexpr int kDrumParameters = 5;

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
  for (int column = 0; column <= kScaleTuningColumn; ++column)
    for (int row = column == kScaleTuningColumn ? 0 : 1; row < kPatchRows; ++row)
      cells.push_back({Table::PatchControl, row, column});
  for (int note = 0; note < kDrumNotes; ++note)
    for (int j = 0; j < kDrumParameters; ++j) cells.push_back({Table::Drum, note, j});
  for (int i = 0; i < static_cast<int>(ParameterModel{}.displayPattern.size()); ++i)
    cells.push_back({Table::DisplayPattern, i});
  return cells;
}

}  // namespace

std::span<const ModelCell> SetupCells() {
  static const std::vector<ModelCell> cells = BuildSetupCells();
  return cells;
}

int16_t CellValue(const ParameterModel& model, uint16_t cell) {
  return static_cast<int16_t>(ValueOf(model, SetupCells()[cell]));
}

void ModelSnapshot::Take(const ParameterModel& model) {
  const auto cells = SetupCells();
  values_.resize(cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    values_[i] = static_cast<int16_t>(ValueOf(model, cells[i]));
  drumKitMarker_ = model.drumKitMarker;
}

std::vector<CellChange> ModelSnapshot::Changes(const ParameterModel& model) const {
  std::vector<CellChange> changes;
  const auto cells = SetupCells();
  for (size_t i = 0; i < values_.size(); ++i) {
    const auto now = static_cast<int16_t>(ValueOf(model, cells[i]));
    if (now != values_[i]) changes.push_back({static_cast<uint16_t>(i), values_[i], now});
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
  drumKitMarker_ = model.drumKitMarker;
  return changes;
}

void ModelSnapshot::Apply(ParameterModel& model, std::span<const CellChange> changes, bool after) {
  const auto cells = SetupCells();
  for (const CellChange& change : changes) {
    const int16_t value = after ? change.after : change.before;
    SetValue(model, cells[change.cell], value);
    if (change.cell < values_.size()) values_[change.cell] = value;
  }
}

}  // namespace tavlo::params
