/*
 * Words one undo or redo step for the message row. StepText picks between two forms: a command's
 * name with its count of values, or a single value's name with its old and new numbers. The second
 * form takes the name from CellName, which prefers the address map and falls back on table
 * coordinates, and the numbers from Shown.
 */
#include "params/StepText.h"

#include <string_view>

#include "gs/AddressMap.h"

namespace tavlo::params {

namespace {

using Table = ModelCell::Table;

// A value as its screen shows it: programs and channels count from 1.
std::string Shown(const ModelCell& cell, int value) {
  // The stored program counts from 0, so 0 reads "1".
  if (cell.table == Table::PartValue && cell.row == Row::Program) return std::to_string(value + 1);
  if (cell.table == Table::PartValue && cell.row == Row::Channel)
    return value >= Row::ChannelOff ? "off" : std::to_string(value + 1);
  return std::to_string(value);
}

std::string Values(size_t count) {
  return std::to_string(count) + (count == 1 ? " value" : " values");
}

}  // namespace

std::string CellName(const ModelCell& cell, int part) {
  if (const auto at = MemoryAddressOf(cell, part))
    if (const auto location = gs::Locate(at->model, at->address)) {
      std::string name = gs::NameOf(*location);
      // "Part 3 Part Level" says "Part" once.
      const std::string prefix = "Part " + std::to_string(location->block->index + 1) + " Part ";
      // In "Part 3 Part Level" the prefix is 12 characters long, so the five characters from index
      // 7 go and "Part 3 Level" is left.
      if (location->block->area == gs::Area::Part && name.starts_with(prefix))
        name.erase(prefix.size() - 5, 5);
      return name;
    }
  // Reached when the cell has no memory address or the map does not know it; the indices still
  // tell the cells apart roughly.
  switch (cell.table) {
    case Table::PartValue:
      if (cell.row == Row::BendRange) return "Part " + std::to_string(cell.column) + " Bend Range";
      return "Part " + std::to_string(cell.column) + " value " + std::to_string(cell.row);
    case Table::SystemValue:
      return "System value " + std::to_string(cell.row);
    case Table::PatchControl:
      return "Patch " + std::to_string(cell.row) + "/" + std::to_string(cell.column);
    case Table::Drum:
      return "Drum " + std::to_string(kFirstDrumNote + cell.row);
    case Table::DisplayPattern:
      return "Display " + std::to_string(cell.row);
  }
  return {};
}

std::string StepText(const EditStep& step, bool undone, int part) {
  std::string text = undone ? "Undo: " : "Redo: ";
  // The kit marker, last if at all, is no value of the setup.
  size_t values = step.changes.size();
  if (values > 0 && step.changes.back().cell == DrumKitMarkerPlace()) --values;
  // A nameless step that holds just the marker reads "Drum kit (0 values)". Past this return there
  // is at least one real change, so front() below is valid.
  if (!step.what.empty() || values == 0)
    return text + (step.what.empty() ? "Drum kit" : step.what) + " (" + Values(values) + ")";
  const CellChange& first = step.changes.front();
  const ModelCell& cell = SetupCells()[first.cell];
  // An undo runs backwards: a change from 64 to 100 reads "100 → 64" when undone.
  const int from = undone ? first.after : first.before;
  const int to = undone ? first.before : first.after;
  text += CellName(cell, part) + " " + Shown(cell, from) + " → " + Shown(cell, to);
  if (values > 1) text += " (+" + Values(values - 1) + ")";
  return text;
}

}  // namespace tavlo::params
