/*
 * Builds the messages that bring the module up to the model's stored values. SendSetupValues walks
 * a list of cells and sends ordinary values as it meets them, but only notes those that travel in
 * blocks. After the walk each noted block goes out once, however many of its cells were listed,
 * followed by the drum values singly or in bulk. The message builders read the model alone and
 * return text, which SendText drops when empty.
 */
#include "params/ValueMessages.h"

#include <algorithm>
#include <array>
#include <vector>

#include "params/ControllerScreen.h"
#include "params/DisplayPattern.h"
#include "params/ModelSnapshot.h"
#include "params/ModelTables.h"

namespace tavlo::params {

namespace {

using Table = ModelCell::Table;

// Up to this many drum values go one by one; more go as the eight bulk
// messages.
constexpr int kDrumValuesOneByOne = 8;
// The drum bulk does not stand in for pitch: pitches are left out of the count that chooses the
// bulk, and go out one by one beside it.
constexpr int kDrumPitch = 4;

// Keeps a value within a MIDI data byte: 200 becomes 127 and -5 becomes 0.
uint8_t DataByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 127)); }

// Gives an empty text when the cell has no target, or one reached by something other than a data
// set.
midi::MessageText DataSetOf(const ModelCell& cell, int part, int value) {
  const auto target = TargetOf(cell, part);
  if (!target || target->kind != CellTarget::Kind::DataSet) return {};
  const std::array<uint8_t, 1> data = {DataByte(value)};
  return midi::DataSetText(target->model, target->address, data);
}

void SendText(midi::SendPath& sendPath, const midi::MessageText& text) {
  if (!text.empty()) sendPath.SendMessageWithId(text);
}

}  // namespace

midi::MessageText PatchDepthMessage(const ParameterModel& model, int row, int column, int part) {
  return DataSetOf({Table::PatchControl, row, column}, part, model.PatchControlTable[row][column]);
}

midi::MessageText ScaleTuningMessage(const ParameterModel& model, int part) {
  // The message starts at the address of row 0, so the bytes below must follow in row order.
  const auto c = TargetOf({Table::PatchControl, 0, kScaleTuningColumn}, part);
  if (!c) return {};
  // A value a file loaded outside 0-127 must not go out as a status byte.
  std::array<uint8_t, kPatchRows> scale{};
  for (int row = 0; row < kPatchRows; ++row)
    scale[static_cast<size_t>(row)] = DataByte(model.PatchControlTable[row][kScaleTuningColumn]);
  return midi::DataSetText(c->model, c->address, scale);
}

midi::MessageText DrumValueMessage(const ParameterModel& model, int note, int parameter) {
  return DataSetOf({Table::Drum, note, parameter}, 0,
                   model.DrumValues[static_cast<size_t>(note)][static_cast<size_t>(parameter)]);
}

midi::MessageText PartialReserveMessage(const ParameterModel& model) {
  std::vector<uint8_t> values;
  const auto add = [&](int part) {
    values.push_back(static_cast<uint8_t>(model.PartValueTable[Row::PartialReserve][part]));
  };
  // Part 10 takes the first byte, so part 1 is at index 1, part 9 at index 9 and part 11 at index
  // 10.
  add(10);
  for (int part = 1; part <= 9; ++part) add(part);
  for (int part = 11; part <= kParts; ++part) add(part);
  return midi::DataSetText(gs::Model::Gs, gs::address::kVoiceReserve, values);
}

// Values are read from the model at the time of the call, so the model must hold the new values
// already; the cells only say which ones to send.
void SendSetupValues(midi::SendPath& sendPath, ScreenHost& host, const ParameterModel& model,
                     std::span<const uint16_t> cells) {
  const auto setup = SetupCells();
  bool reserve = false, scale = false, display = false;
  std::vector<ModelCell> drums;
  int bulkValues = 0;
  for (const uint16_t index : cells) {
    if (index >= setup.size()) continue;  // the kit marker: no value of the module
    const ModelCell& cell = setup[index];
    const int value = ValueOf(model, cell);
    switch (cell.table) {
      case Table::SystemValue:
        // System values past the last one sent are passed over silently.
        if (cell.row <= midi::kLastSentSystemValue) sendPath.SendSystemValue(cell.row, value);
        break;
      case Table::PartValue:
        // The reserve goes out for all parts together, so a changed cell just asks for the block.
        if (cell.row == Row::PartialReserve) {
          reserve = true;
        } else if ((cell.row >= Row::VibratoRate && cell.row <= Row::VelocityOffset) ||
                   cell.row == Row::Channel) {
          sendPath.SendParameter(cell.row, cell.column, value);
        } else if (cell.row >= Row::Program && cell.row <= Row::BendRange) {
          WriteBackToPlayer(host, model, cell.column, cell.row);
          sendPath.SendChannelParameter(cell.column, cell.row, value);
        }
        break;
      case Table::PatchControl:
        if (cell.column == kScaleTuningColumn)
          scale = true;
        else
          SendText(sendPath, PatchDepthMessage(model, cell.row, cell.column, model.currentPart));
        // The table has no index for the part: it holds one part's values, and the current part
        // has to supply the address.
        break;
      case Table::Drum:
        drums.push_back(cell);
        // Eight values other than pitch still go singly, nine bring the bulk; twenty pitches alone
        // do not.
        if (cell.column != kDrumPitch) ++bulkValues;
        break;
      case Table::DisplayPattern:
        display = true;
        break;
    }
  }
  if (reserve) SendText(sendPath, PartialReserveMessage(model));
  if (scale) SendText(sendPath, ScaleTuningMessage(model, model.currentPart));
  const bool bulk = bulkValues > kDrumValuesOneByOne;
  if (bulk) sendPath.SendDrumBulk(model.DrumValues);
  // After a bulk only the pitches are left to send; without one, each listed drum value gets its
  // own message.
  for (const ModelCell& cell : drums)
    if (!bulk || cell.column == kDrumPitch)
      SendText(sendPath, DrumValueMessage(model, cell.row, cell.column));
  if (display) sendPath.SendMessageWithId(midi::BytesToText(DisplayMessage(model.displayPattern)));
}

}  // namespace tavlo::params
