/*
 * Translates between the model's cells and the module's addresses, in both directions, and reads,
 * writes and bounds a cell's value. TargetOf says how a cell is sent, MemoryAddressOf where its
 * value can be read back, and CellAt finds the cell for an address. The directions must agree: an
 * offset or page changed in one has to change in the other, or values land in the wrong cell.
 * Parts count from 1 in cells and from 0 in the address functions, so a 1 is added or taken off at
 * each crossing.
 */
#include "params/ModelAddresses.h"

#include "midi/ParameterTargets.h"
#include "params/DisplayPattern.h"
#include "params/ModelTables.h"

namespace tavlo::params {
namespace {

using Table = ModelCell::Table;
using midi::kParameterTargets;
using midi::ParameterTarget;

// The drum map page of each DrumValues parameter: level, pan, reverb,
// chorus, pitch.
constexpr std::array<int, kDrumParameters> kDrumPages = {
    static_cast<int>(gs::GsDrum::Level), static_cast<int>(gs::GsDrum::Pan),
    static_cast<int>(gs::GsDrum::Reverb), static_cast<int>(gs::GsDrum::Chorus),
    static_cast<int>(gs::GsDrum::Pitch)};
constexpr int kScaleTuning = static_cast<int>(gs::GsPart::ScaleTuning);
// Row 0 of the controller table is the test level, so the destinations start at row 1, with pitch
// first.
constexpr int kPitchRow = 1;

bool ValidPart(int part) { return part >= 1 && part <= kParts; }

// Rows 1-19 that stand for a part's value at this last address byte.
std::optional<int> RowOfPartOffset(int offset) {
  // The search goes upwards and the first match wins, so two rows with the same offset would both
  // lead to the lower one.
  for (int row = Row::VibratoRate; row <= Row::Channel; ++row)
    if (kParameterTargets[static_cast<size_t>(row)].partOffset == offset) return row;
  return std::nullopt;
}

std::optional<int> SystemValueAt(gs::Address address) {
  for (int k = 0; k <= midi::kLastSentSystemValue; ++k)
    if (kParameterTargets[static_cast<size_t>(midi::kSystemBase + k)].address == address) return k;
  return std::nullopt;
}

}  // namespace

// A cell outside its table gives nullopt, so callers may ask about any row and column. The part
// argument counts for PatchControl only; a PartValue cell carries its part in the column.
std::optional<CellTarget> TargetOf(const ModelCell& cell, int part) {
  const auto dataSet = [](gs::Address address, gs::Model model = gs::Model::Gs) {
    return CellTarget{CellTarget::Kind::DataSet, model, address};
  };
  switch (cell.table) {
    case Table::PartValue: {
      // The bounds are tested before the cast, since a negative row would turn into a huge index.
      if (cell.row < 0 || cell.row >= static_cast<int>(kParameterTargets.size()) ||
          !ValidPart(cell.column))
        return std::nullopt;
      const ParameterTarget& target = kParameterTargets[static_cast<size_t>(cell.row)];
      if (target.kind == ParameterTarget::Kind::Channel)
        return CellTarget{CellTarget::Kind::ChannelParameter, gs::Model::Gs, 0, cell.row};
      if (target.kind != ParameterTarget::Kind::Part &&
          target.kind != ParameterTarget::Kind::PartialReserve)
        return std::nullopt;
      // The address is used without a test, so PartValueAddress must know every row whose kind is
      // Part or PartialReserve.
      return dataSet(*midi::PartValueAddress(cell.row, cell.column));
    }
    case Table::SystemValue:
      if (cell.row < 0 || cell.row > midi::kLastSentSystemValue) return std::nullopt;
      return dataSet(kParameterTargets[static_cast<size_t>(midi::kSystemBase + cell.row)].address);
    case Table::PatchControl:
      if (!ValidPart(part) || cell.row < 0 || cell.row >= kPatchRows || cell.column < 0 ||
          cell.column > kScaleTuningColumn)
        return std::nullopt;
      if (cell.column == kScaleTuningColumn)
        return dataSet(gs::address::PartValue(part - 1, kScaleTuning + cell.row));
      // The test level has no address; the source number travels in the target's index instead.
      if (cell.row == 0)
        return CellTarget{CellTarget::Kind::ControllerTest, gs::Model::Gs, 0, cell.column};
      // Row 1 is destination 0, hence row - 1; CellAt adds the 1 back.
      return dataSet(gs::address::Assign(part - 1, cell.column, cell.row - 1));
    case Table::Drum:
      if (cell.row < 0 || cell.row >= kDrumNotes || cell.column < 0 ||
          cell.column >= kDrumParameters)
        return std::nullopt;
      return dataSet(gs::address::Drum(kEditedDrumMap, kDrumPages[static_cast<size_t>(cell.column)],
                                       kFirstDrumNote + cell.row));
    case Table::DisplayPattern:
      if (cell.row < 0 || cell.row >= kDisplayBytes) return std::nullopt;
      return dataSet(gs::address::kDisplayPattern + static_cast<gs::Address>(cell.row),
                     gs::Model::Display);
  }
  return std::nullopt;
}

// Differs from TargetOf for channel parameters: they are sent as channel messages, but the part's
// value they set can still be read at an address. Controller test levels have none and give
// nullopt.
std::optional<ModuleAddress> MemoryAddressOf(const ModelCell& cell, int part) {
  const auto target = TargetOf(cell, part);
  if (!target) return std::nullopt;
  if (target->kind == CellTarget::Kind::DataSet)
    return ModuleAddress{target->model, target->address};
  if (target->kind == CellTarget::Kind::ChannelParameter)
    if (const auto address = midi::PartValueAddress(cell.row, cell.column))
      return ModuleAddress{gs::Model::Gs, *address};
  return std::nullopt;
}

std::optional<ModelCell> CellAt(gs::Model model, gs::Address address, int part) {
  const auto location = gs::Locate(model, address);
  if (!location) return std::nullopt;
  const gs::Block& block = *location->block;
  const int offset = static_cast<int>(address - block.start);
  switch (block.area) {
    case gs::Area::System: {
      // System values are tried first; what remains may be a partial reserve.
      if (const auto k = SystemValueAt(address)) return ModelCell{Table::SystemValue, *k};
      const gs::Address reserve = gs::address::kVoiceReserve;
      // The reserves lie in block order, not part order: in GS the first byte belongs to part 10.
      // GsPartOfBlock turns the position into a part counted from 0.
      if (address >= reserve && address < reserve + kParts)
        return ModelCell{Table::PartValue, Row::PartialReserve,
                         gs::GsPartOfBlock(static_cast<int>(address - reserve)) + 1};
      return std::nullopt;
    }
    case gs::Area::Part:
      // These rows exist for all parts, so any part's block leads to a cell. The scale tuning
      // below is a single table and answers only for the given part.
      if (const auto row = RowOfPartOffset(offset))
        return ModelCell{Table::PartValue, *row, block.index + 1};
      if (block.index == part - 1 && offset >= kScaleTuning && offset < kScaleTuning + kPatchRows)
        return ModelCell{Table::PatchControl, offset - kScaleTuning, kScaleTuningColumn};
      return std::nullopt;
    case gs::Area::Assign:
      // The model has one assignment table, so another part's block must not overwrite it: with
      // part 3 only block index 2 passes.
      if (block.index != part - 1) return std::nullopt;
      return ModelCell{Table::PatchControl, offset + 1, block.source};
    case gs::Area::Drum: {
      // The low seven bits are the note and the bits above them the parameter page. Offset 292 is
      // 2 * 128 + 36, so page 2 and note 36, which is row 36 - 27 = 9.
      const int note = offset & 0x7F;
      // The model keeps notes 27-108 only.
      if (block.index != kEditedDrumMap || note < kFirstDrumNote ||
          note >= kFirstDrumNote + kDrumNotes)
        return std::nullopt;
      // A page that is not among the five kept parameters finds no match and gives nullopt.
      for (int j = 0; j < kDrumParameters; ++j)
        if (kDrumPages[static_cast<size_t>(j)] == offset >> 7)
          return ModelCell{Table::Drum, note - kFirstDrumNote, j};
      return std::nullopt;
    }
    case gs::Area::Display:
      return ModelCell{Table::DisplayPattern, offset};
    case gs::Area::DrumNibbles:
    case gs::Area::Compatible:
      return std::nullopt;
  }
  return std::nullopt;
}

// Row and column index the tables unchecked, here and in SetValue, so the cell must be one that
// TargetOf or CellAt would accept.
int ValueOf(const ParameterModel& model, const ModelCell& cell) {
  switch (cell.table) {
    case Table::PartValue:
      return model.PartValueTable[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.column)];
    case Table::SystemValue:
      return model.SystemValues[static_cast<size_t>(cell.row)];
    case Table::PatchControl:
      return model
          .PatchControlTable[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.column)];
    case Table::Drum:
      return model.DrumValues[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.column)];
    case Table::DisplayPattern:
      return model.displayPattern[static_cast<size_t>(cell.row)];
  }
  return 0;
}

// The value is narrowed to the table's type without a range check; TakeValue compares it with
// RangeOf first.
void SetValue(ParameterModel& model, const ModelCell& cell, int value) {
  const auto row = static_cast<size_t>(cell.row);
  const auto column = static_cast<size_t>(cell.column);
  switch (cell.table) {
    case Table::PartValue:
      model.PartValueTable[row][column] = static_cast<int16_t>(value);
      break;
    case Table::SystemValue:
      model.SystemValues[row] = static_cast<int16_t>(value);
      break;
    case Table::PatchControl:
      model.PatchControlTable[row][column] = static_cast<int16_t>(value);
      break;
    case Table::Drum:
      model.DrumValues[row][column] = static_cast<uint8_t>(value);
      break;
    case Table::DisplayPattern:
      model.displayPattern[row] = static_cast<uint8_t>(value);
      break;
  }
}

CellRange RangeOf(const ParameterModel& model, const ModelCell& cell) {
  switch (cell.table) {
    case Table::PartValue: {
      // Rows up to Release have a raised lower limit, the others start at 0.
      const int lowest = cell.row <= Row::Release ? kLowestEnvelopeValue : 0;
      // The off value is the upper end, so a part that is switched off still counts as in range.
      if (cell.row == Row::Channel) return {0, Row::ChannelOff};
      // The upper limit is read from the model's own table, in the maximum column beside the
      // parts.
      return {lowest, model.PartValueTable[static_cast<size_t>(cell.row)][kMaximumColumn]};
    }
    case Table::SystemValue:
      return {0, SystemFieldTable[static_cast<size_t>(cell.row)].maximum};
    // Row 1 is a pitch depth only in the controller columns, where 64 stands for 0 and 64 - 24 =
    // 40 is the lowest. In the scale tuning column the same row is an ordinary tuning value with
    // the full range.
    case Table::PatchControl:
      // The pitch depth: -24 to +24 semitones.
      if (cell.column < kControlSources && cell.row == kPitchRow) return {40, 88};
      return {0, 127};
    case Table::Drum:
    case Table::DisplayPattern:
      return {0, 127};
  }
  return {0, 0};
}

gs::Address BendRangeAddress(int part) {
  return gs::address::Assign(part - 1, static_cast<int>(gs::GsSource::PitchBend),
                             static_cast<int>(gs::GsDestination::Pitch));
}

// The inverse of BendRangeAddress, found by trying each part. The model is tested first because
// the same number in another model's address space is a different place.
int BendRangePartAt(gs::Model model, gs::Address address) {
  if (model != gs::Model::Gs) return 0;
  for (int part = 1; part <= kParts; ++part)
    if (BendRangeAddress(part) == address) return part;
  return 0;
}

// The controller columns start at row 1 to pass over the test level, while the scale tuning uses
// row 0 too: 6 * 11 + 12 = 78 cells, then 82 * 5 = 410 for the drums and 64 for the display. Cells
// are added behind those already in the vector.
void AppendPatchDrumAndDisplayCells(std::vector<ModelCell>& cells) {
  for (int column = 0; column <= kScaleTuningColumn; ++column)
    for (int row = column == kScaleTuningColumn ? 0 : 1; row < kPatchRows; ++row)
      cells.push_back({Table::PatchControl, row, column});
  for (int note = 0; note < kDrumNotes; ++note)
    for (int j = 0; j < kDrumParameters; ++j) cells.push_back({Table::Drum, note, j});
  for (int i = 0; i < kDisplayBytes; ++i) cells.push_back({Table::DisplayPattern, i});
}

std::vector<ModelCell> CellsInTheModule() {
  std::vector<ModelCell> cells;
  // MemoryAddressOf decides which part values belong, so a row whose value cannot be read from the
  // memory drops out here.
  for (int row = Row::VibratoRate; row <= Row::Channel; ++row)
    for (int part = 1; part <= kParts; ++part)
      if (MemoryAddressOf({Table::PartValue, row, part}, part))
        cells.push_back({Table::PartValue, row, part});
  for (int k = 0; k <= midi::kLastSentSystemValue; ++k) cells.push_back({Table::SystemValue, k});
  AppendPatchDrumAndDisplayCells(cells);
  return cells;
}

}  // namespace tavlo::params
