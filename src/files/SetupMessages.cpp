#include "files/SetupMessages.h"

#include <algorithm>
#include <array>

#include "gs/Exclusive.h"
#include "host/outputs/MessageAssembler.h"
#include "midi/ParameterTargets.h"
#include "params/DisplayPattern.h"
#include "params/ModelAddresses.h"

namespace tavlo::files {

namespace {

using params::ModelCell;

// The drum notes the editor has values of, 27-88, as Map1 and the message
// list show them; the model's notes above them are no values of the module.
constexpr int kDrumNotesWithValues = 62;

// The drum map pages the model keeps: level, pan, reverb, chorus, pitch.
bool EditedDrumPage(const gs::Block& block, gs::Address address) {
  if (block.area != gs::Area::Drum || block.index != params::kEditedDrumMap) return false;
  const int page = static_cast<int>((address - block.start) >> 7);
  return page == static_cast<int>(gs::GsDrum::Level) || page == static_cast<int>(gs::GsDrum::Pan) ||
         page == static_cast<int>(gs::GsDrum::Reverb) ||
         page == static_cast<int>(gs::GsDrum::Chorus) ||
         page == static_cast<int>(gs::GsDrum::Pitch);
}

gs::Address BlockEnd(const gs::Block& block) {
  const gs::Field& last = block.fields.back();
  return block.start + last.Offset() + static_cast<gs::Address>(last.Bytes());
}

void Write(gs::GsMemory& memory, gs::Model model, gs::Address address, int value) {
  if (value < 0 || value > 0x7F) return;  // the module refuses it: the reset's value stays
  const std::array<uint8_t, 1> data = {static_cast<uint8_t>(value)};
  memory.Apply(gs::DataSet(model, address, data));
}

// The channel messages of a Part2 row on a channel, from the row's template.
std::vector<Message> RowMessages(int row, int channel, int value, int program) {
  const midi::ParameterTarget& target = midi::kParameterTargets[static_cast<size_t>(row)];
  std::vector<uint8_t> bytes(target.message.begin(), target.message.begin() + target.messageBytes);
  for (uint8_t& byte : bytes)
    if (byte >= 0x80) byte = static_cast<uint8_t>((byte & 0xF0) | channel);
  const auto v = static_cast<uint8_t>(std::clamp(value, 0, 0x7F));
  if (row == params::Row::Bank) {
    bytes[2] = v;
    bytes[4] = static_cast<uint8_t>(std::clamp(program, 0, 0x7F));
  } else {
    bytes.back() = v;
  }
  std::vector<Message> messages;
  host::outputs::MessageAssembler assembler;
  for (const uint8_t byte : bytes)
    if (const auto message = assembler.Feed(byte); !message.empty())
      messages.emplace_back(message.begin(), message.end());
  return messages;
}

}  // namespace

gs::GsMemory ModuleImage(const params::ParameterModel& model) {
  gs::GsMemory memory;
  const std::vector<ModelCell> cells = params::CellsInTheModule();
  const auto apply = [&](const ModelCell& cell) {
    if (const auto at = params::MemoryAddressOf(cell, model.currentPart))
      Write(memory, at->model, at->address, params::ValueOf(model, cell));
  };
  for (const ModelCell& cell : cells)
    if (cell.table == ModelCell::Table::PartValue || cell.table == ModelCell::Table::SystemValue)
      apply(cell);
  // The bend ranges first: the Patch window's bend depth of the current
  // part is the same value of the module and overrides its part's.
  for (int part = 1; part <= params::kParts; ++part)
    Write(memory, gs::Model::Gs, params::BendRangeAddress(part),
          params::kBendRangeBias + model.Value(params::Row::BendRange, part));
  for (const ModelCell& cell : cells)
    if (cell.table != ModelCell::Table::PartValue && cell.table != ModelCell::Table::SystemValue &&
        (cell.table != ModelCell::Table::Drum || cell.row < kDrumNotesWithValues))
      apply(cell);
  return memory;
}

std::vector<Message> SetupExclusives(const params::ParameterModel& model) {
  const gs::GsMemory image = ModuleImage(model);
  const gs::GsMemory reset;
  std::vector<Message> messages;
  const std::array<uint8_t, 1> resetData = {0x00};
  messages.push_back(gs::DataSet(gs::Model::Gs, gs::address::kModeSet, resetData));
  for (const gs::Block& block : gs::Blocks()) {
    // The nibble view and the compatible parts hold nothing of the model's;
    // the display pattern is one message of its own.
    if (block.model != gs::Model::Gs || block.area == gs::Area::DrumNibbles) continue;
    const gs::Address end = BlockEnd(block);
    for (Message& packet : image.Answer(block.model, block.start, end - block.start)) {
      const gs::Exclusive parsed = gs::ParseExclusive(packet);
      bool needed = EditedDrumPage(block, parsed.address);
      for (size_t i = 0; i < parsed.data.size() && !needed; ++i)
        needed =
            reset.Read(block.model, parsed.address + static_cast<gs::Address>(i)) != parsed.data[i];
      if (needed) messages.push_back(std::move(packet));
    }
  }
  if (std::any_of(model.displayPattern.begin(), model.displayPattern.end(),
                  [](uint8_t b) { return b != 0; }))
    messages.push_back(params::DisplayMessage(model.displayPattern));
  return messages;
}

std::vector<Message> SetupChannelMessages(const params::ParameterModel& model) {
  namespace Row = params::Row;
  std::vector<Message> messages;
  std::array<int, params::kParts> receivers{};
  for (int part = 1; part <= params::kParts; ++part)
    if (const int channel = model.Channel(part); channel >= 0 && channel < params::kParts)
      ++receivers[static_cast<size_t>(channel)];
  for (int part = 1; part <= params::kParts; ++part) {
    const int channel = model.Channel(part);
    // A channel that several parts receive would give them all one part's
    // values: their data sets have them already.
    if (channel < 0 || channel >= params::kParts || receivers[static_cast<size_t>(channel)] != 1)
      continue;
    const int program = model.Value(Row::Program, part);
    for (const int row :
         {Row::Bank, Row::Volume, Row::Pan, Row::Reverb, Row::Chorus, Row::BendRange}) {
      std::vector<Message> part2 = RowMessages(row, channel, model.Value(row, part), program);
      messages.insert(messages.end(), part2.begin(), part2.end());
    }
  }
  return messages;
}

std::string JoinMessages(const std::vector<Message>& messages) {
  std::string bytes;
  for (const Message& message : messages) bytes.append(message.begin(), message.end());
  return bytes;
}

}  // namespace tavlo::files
