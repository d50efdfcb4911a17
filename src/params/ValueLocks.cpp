/*
 * Holds a value against the song by giving the player locks for it, and marks locked values on the
 * screen. LocksOf turns a cell into its locks, the one for the address first and then, where a
 * channel message also sets the value, one for that message. Locked and Toggle take the first lock
 * as the sign for the whole set. ShowMarks goes the other way, from the player's entries back to
 * cells, and leaves the printing to ShowMark.
 */
#include "params/ValueLocks.h"

#include "midi/ParameterTargets.h"
#include "params/ControllerTable.h"
#include "params/ExclusiveTable.h"
#include "params/ModelTables.h"

namespace tavlo::params {
namespace {

namespace Locks = host::PlayerProtocol::Locks;
constexpr int kAllMode = 2, kPart1Mode = 3, kPart2Mode = 4;

// The channel message that sets a value of rows 12-17, as the send path
// sends it: its controller, or the program change.
int ControllerOfRow(int row) {
  // -1 tells LocksOf that no channel message sets this row, so the address lock stands alone.
  if (row < Row::Program || row > Row::Bank) return -1;
  const midi::ParameterTarget& target = midi::kParameterTargets[static_cast<size_t>(row)];
  // A status of 0xC0 to 0xCF is a program change, whose next byte is a program and no controller
  // number, so kProgram stands in for the number.
  return (target.message[0] & 0xF0) == 0xC0 ? host::PlayerLock::kProgram : target.message[1];
}

// Where the mark stands: after a number, before a macro's name.
std::optional<std::pair<int, int>> MarkPlace(const ParameterModel& model, int mode,
                                             const ModelCell& cell) {
  if (cell.table == ModelCell::Table::SystemValue) {
    if (mode != kAllMode && mode != kPart1Mode && mode != kPart2Mode) return std::nullopt;
    const int position = SystemFieldTable[static_cast<size_t>(cell.row)].position;
    const bool macro = cell.row == kReverbMacro || cell.row == kChorusMacro;
    // A position packs row and column as row * 100 + column: 312 is row 3, column 12. A number
    // there fills columns 12-14 and has its mark in 15; a macro name has it in 11.
    return std::pair{position / 100, position % 100 + (macro ? -1 : 3)};
  }
  if (cell.table != ModelCell::Table::PartValue) return std::nullopt;
  const int row = cell.row, part = cell.column;
  if (mode == kPart2Mode) {
    if (row < kFirstPart2Row || row > kLastPart2Row) return std::nullopt;
    return std::pair{8 + part, Part2CellColumn(row) + 3};
  }
  if (mode != kPart1Mode) return std::nullopt;
  // Part1 has two pages and the current row tells which one is up; a cell of the other page has no
  // place for a mark.
  if (!Part1RowShown(row, model.currentRow >= kFirstPart1Page2Row)) return std::nullopt;
  return std::pair{8 + part, Part1CellColumn(row) + 3};
}

}  // namespace

// An empty result means the cell cannot be locked: it has no memory address, or one of a model
// other than Gs.
std::vector<host::PlayerLock> ValueLocks::LocksOf(const ParameterModel& model,
                                                  const ModelCell& cell, int port) {
  std::vector<host::PlayerLock> out;
  // A part value names its part by its column; other cells are taken for the current part.
  const int part = cell.table == ModelCell::Table::PartValue ? cell.column : model.currentPart;
  const auto value = static_cast<uint8_t>(ValueOf(model, cell) & 0x7F);
  const auto held = MemoryAddressOf(cell, part);
  if (!held || held->model != gs::Model::Gs) return out;
  const auto bytes = gs::AddressBytes(held->address);
  // Must stay first in the list, since Locked and Toggle test the front entry.
  out.push_back(
      {Locks::kAddress, static_cast<uint8_t>(port), {bytes[0], bytes[1], bytes[2]}, value});
  if (cell.table == ModelCell::Table::PartValue)
    if (const int number = ControllerOfRow(cell.row); number >= 0) {
      const int channel = model.Channel(part);
      // A part whose channel is off gets no controller lock, as there is no channel to name in it.
      if (channel >= 0 && channel < Row::ChannelOff)
        out.push_back({Locks::kController,
                       static_cast<uint8_t>(port),
                       {static_cast<uint8_t>(channel), static_cast<uint8_t>(number), 0},
                       value});
    }
  return out;
}

bool ValueLocks::Locked(const host::PlayerLocks& locks, const ParameterModel& model,
                        const ModelCell& cell, int port) {
  const auto mine = LocksOf(model, cell, port);
  return !mine.empty() && locks.Holds(mine.front());
}

ValueLocks::Outcome ValueLocks::Toggle(const host::PlayerLocks& locks, const ParameterModel& model,
                                       const ModelCell& cell, int port) {
  if (!locks.Present()) return Outcome::NoPlayer;
  const auto mine = LocksOf(model, cell, port);
  if (mine.empty()) return Outcome::NotLockable;
  // The test for an empty list has to come before this one, because front() needs an entry.
  if (locks.Holds(mine.front())) {
    for (const host::PlayerLock& lock : mine) locks.Remove(lock);
    return Outcome::Unlocked;
  }
  for (const host::PlayerLock& lock : mine)
    if (!locks.Add(lock)) {
      // All or nothing: if the address lock went in but the controller lock found no room, the
      // first is taken out again, so no value stays half locked. Remove is also called for locks
      // that were not added yet.
      for (const host::PlayerLock& added : mine) locks.Remove(added);
      return Outcome::Full;
    }
  return Outcome::Locked;
}

std::string ValueLocks::Message(Outcome outcome, const ModelCell& cell, int value) {
  std::string what =
      cell.table == ModelCell::Table::PartValue
          ? "Part " + std::to_string(cell.column) + " row " + std::to_string(cell.row)
          : "System " + std::to_string(cell.row);
  switch (outcome) {
    case Outcome::Locked:
      return " Lock: " + what + " held at " + std::to_string(value) + " against the song.";
    case Outcome::Unlocked:
      return " Unlock: " + what + " follows the song again.";
    case Outcome::NoPlayer:
      return " Lock: no player runs to hold it.";
    case Outcome::NotLockable:
      return " Lock: this value cannot be held.";
    case Outcome::Full:
      return " Lock: the player holds as many values as it can.";
  }
  return {};
}

void ValueLocks::ShowMark(console::Console& console, const ParameterModel& model, int mode,
                          const ModelCell& cell, bool locked) {
  // A cell that is not on the screen in force prints nothing and leaves the cursor and colour
  // alone.
  const auto place = MarkPlace(model, mode, cell);
  if (!place) return;
  console.LocateRowColumn(place->first, place->second);
  console.SetColour(console::kMagenta);
  console.Print(locked ? "*" : " ");
  console.SetColour(console::kWhite);
}

void ValueLocks::ShowMarks(console::Console& console, const ParameterModel& model, int mode,
                           const host::PlayerLocks& locks, int port) {
  // Draws stars but erases none; a stale one goes when ShowMark is called with locked false or the
  // place is printed over. Controller entries are passed over, because LocksOf makes them only
  // beside an address entry for the same cell.
  for (const host::PlayerLock& lock : locks.Entries()) {
    if (lock.kind != Locks::kAddress || lock.port != port) continue;
    const gs::Address address = gs::MakeAddress(lock.bytes[0], lock.bytes[1], lock.bytes[2]);
    // The address is resolved for the current part, and one that belongs to no cell is skipped.
    if (const auto cell = CellAt(gs::Model::Gs, address, model.currentPart))
      ShowMark(console, model, mode, *cell, true);
  }
}

}  // namespace tavlo::params
