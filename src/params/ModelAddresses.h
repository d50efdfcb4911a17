#pragma once

#include <optional>
#include <vector>

#include "gs/AddressMap.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// One stored value of the parameter model.
struct ModelCell {
  enum class Table : uint8_t { PartValue, SystemValue, PatchControl, Drum, DisplayPattern };
  Table table = Table::PartValue;
  // PartValue: row 1-19 and part 1-16 (PartValueTable[row][part]);
  // SystemValue: k 0-10; PatchControl: row 0-11, column 0-6; Drum: note
  // index 0-81 (note 27-108) and parameter 0-4; DisplayPattern: byte 0-63.
  int row = 0;
  int column = 0;
  bool operator==(const ModelCell&) const = default;
};

// Where a cell's value goes on the module: a data set at an address, or a
// channel message on the part's channel (rows 12-18 by their parameter
// index; the controller sources' test levels by their source).
struct CellTarget {
  enum class Kind : uint8_t { DataSet, ChannelParameter, ControllerTest };
  Kind kind = Kind::DataSet;
  gs::Model model = gs::Model::Gs;
  gs::Address address = 0;
  int index = 0;  // ChannelParameter: parameter index 12-18; ControllerTest: source 0-5
};

// The drum setup that the editor keeps is drum map 1's.
inline constexpr int kEditedDrumMap = 0;

// The target of a cell. The controller assignment and the scale tuning are
// one table for all parts: `part` (1-16) is the part that receives them.
std::optional<CellTarget> TargetOf(const ModelCell& cell, int part);
// The cell a value of the module stands in, with `part` as above. Besides
// the data-set targets, the values of the part that the channel messages of
// rows 12-17 set (tone number, part level, panpot, reverb and chorus send)
// lead to those rows.
std::optional<ModelCell> CellAt(gs::Model model, gs::Address address, int part);
// Where the module keeps a cell's value: its data-set target, or for rows
// 12-17 the part's value their channel message sets.
struct ModuleAddress {
  gs::Model model;
  gs::Address address;
};
std::optional<ModuleAddress> MemoryAddressOf(const ModelCell& cell, int part);
// The cell's value in the model, and the range the model keeps it in.
int ValueOf(const ParameterModel& model, const ModelCell& cell);
void SetValue(ParameterModel& model, const ModelCell& cell, int value);
struct CellRange {
  int minimum, maximum;
};
CellRange RangeOf(const ParameterModel& model, const ModelCell& cell);
// The bend range of a part (row 18) is the module's pitch depth of the
// part's bend source (40 2p 10): 64 + the semitones. It reaches the module as
// a channel message, and a data set there sets it too.
inline constexpr int kBendRangeBias = 64;
gs::Address BendRangeAddress(int part);
// The part 1-16 whose bend range lies at the address, or 0.
int BendRangePartAt(gs::Model model, gs::Address address);

// Every cell whose value the module keeps in its memory.
std::vector<ModelCell> CellsInTheModule();
// The cells of the controller assignment (its test levels left out) and
// the scale tuning, the drum setup and the display pattern, in table order:
// the module keeps each of them, and the setup does.
void AppendPatchDrumAndDisplayCells(std::vector<ModelCell>& cells);

}  // namespace tavlo::params
