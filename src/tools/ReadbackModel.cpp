#include "tools/ReadbackModel.h"

#include <algorithm>
#include <utility>

#include "gs/AddressMap.h"
#include "gs/Exclusive.h"
#include "gs/GsMemory.h"
#include "midi/MessageText.h"
#include "params/GsModelUpdate.h"
#include "params/ModelAddresses.h"

namespace tavlo::tools {

namespace {

using params::ModelCell;

// Which addresses of a run the module has a value at.
std::vector<bool> HeldIn(gs::Address first, int size) {
  std::vector<bool> held(static_cast<size_t>(size), false);
  for (int i = 0; i < size; ++i)
    held[static_cast<size_t>(i)] =
        gs::Locate(gs::Model::Gs, first + static_cast<gs::Address>(i)).has_value();
  return held;
}

midi::ReadRequest Request(std::string name, std::string progress, gs::Address first, int size) {
  return {std::move(name), std::move(progress), first, size, HeldIn(first, size)};
}

bool Answered(std::span<const midi::ModuleAnswer> answers, gs::Address address) {
  return std::any_of(answers.begin(), answers.end(), [address](const midi::ModuleAnswer& answer) {
    return address >= answer.address && address < answer.address + answer.data.size();
  });
}

// A cell of the model a read brings, where the module keeps it and whether
// the answers hold it; the module's byte is the value plus the bias (a bend
// range is a pitch depth).
struct ReadCell {
  ModelCell cell;
  gs::Address address = 0;
  int bias = 0;
  bool answered = false;
};

ModelCell BendRangeCell(int part) {
  return {ModelCell::Table::PartValue, params::Row::BendRange, part};
}

// The model's cells a read brings: those at a module address, and the
// sixteen bend ranges. The controller assignment and scale tuning are the
// current part's, as the model keeps them.
std::vector<ReadCell> ReadCells(const params::ParameterModel& model,
                                std::span<const midi::ModuleAnswer> answers) {
  std::vector<ReadCell> cells;
  for (const ModelCell& cell : params::CellsInTheModule()) {
    const auto at = params::MemoryAddressOf(cell, model.currentPart);
    if (at && at->model == gs::Model::Gs)
      cells.push_back({cell, at->address, 0, Answered(answers, at->address)});
    else
      cells.push_back({cell});
  }
  for (int part = 1; part <= params::kParts; ++part) {
    const gs::Address address = params::BendRangeAddress(part);
    cells.push_back(
        {BendRangeCell(part), address, params::kBendRangeBias, Answered(answers, address)});
  }
  return cells;
}

int PartOf(const params::ParameterModel& model, const ModelCell& cell) {
  switch (cell.table) {
    case ModelCell::Table::PartValue:
      return cell.column;
    case ModelCell::Table::PatchControl:
      return model.currentPart;
    default:
      return 0;
  }
}

// The map's name of a value without its part, which the window shows apart:
// "Vibrato Rate", "MOD LFO1 Pitch Depth", "Voice Reserve".
std::string WhatOf(gs::Address address) {
  const auto location = gs::Locate(gs::Model::Gs, address);
  if (!location) return {};
  std::string name = gs::NameOf(*location);
  if (name.starts_with("Part ")) {
    const size_t space = name.find(' ', 5);
    name.erase(0, space == std::string::npos ? name.size() : space + 1);
  }
  if (const size_t at = name.rfind(" Part "); at != std::string::npos) name.erase(at);
  return name;
}

}  // namespace

std::vector<midi::ReadRequest> ReadRequests() {
  std::vector<midi::ReadRequest> requests;
  // The master values, then patch name, voice reserve and the effects (40
  // 00 7F, the mode set, is a command, not a value).
  requests.push_back(Request("system", "system", gs::MakeAddress(0x40, 0x00, 0x00), 7));
  requests.push_back(
      Request("system effects", "system effects", gs::MakeAddress(0x40, 0x01, 0x00), 0x40));
  for (int part = 0; part < gs::kParts; ++part) {
    const std::string number = std::to_string(part + 1);
    requests.push_back(Request("part " + number, "part " + number + " of 16",
                               gs::address::PartValue(part, 0), 0x4C));
  }
  for (int part = 0; part < gs::kParts; ++part) {
    const std::string number = std::to_string(part + 1);
    requests.push_back(Request("controllers of part " + number,
                               "controllers, part " + number + " of 16",
                               gs::address::Assign(part, 0, 0), 0x5B));
  }
  constexpr std::pair<gs::GsDrum, const char*> kPages[] = {{gs::GsDrum::Level, "level"},
                                                           {gs::GsDrum::Pan, "pan"},
                                                           {gs::GsDrum::Reverb, "reverb"},
                                                           {gs::GsDrum::Chorus, "chorus"},
                                                           {gs::GsDrum::Pitch, "pitch"}};
  for (int map = 0; map < gs::kDrumMaps; ++map)
    for (const auto& [page, what] : kPages) {
      const std::string name = "drum map " + std::to_string(map + 1) + " " + what;
      requests.push_back(
          Request(name, name, gs::address::Drum(map, static_cast<int>(page), 0), 128));
    }
  return requests;
}

ReadOutcome TakeAnswers(params::ParameterModel& model,
                        std::span<const midi::ModuleAnswer> answers) {
  const std::vector<ReadCell> cells = ReadCells(model, answers);
  std::vector<int> before;
  for (const ReadCell& read : cells) before.push_back(params::ValueOf(model, read.cell));
  const int workingValue = model.systemWorkingValue;
  const int fieldValue = model.SystemValues[static_cast<size_t>(model.systemField)];

  // The module's answers, in the order they came, into a memory that stands
  // for it; each takes the model's values along.
  gs::GsMemory module;
  ReadOutcome outcome;
  for (const midi::ModuleAnswer& answer : answers) {
    const auto message = gs::DataSet(gs::Model::Gs, answer.address, answer.data);
    outcome.refused +=
        static_cast<int>(params::ApplyGsMessage(module, model, message).refused.size());
  }
  // What no answer covered stays as it was (a new kit's defaults, which a
  // part's answer may have brought, are no value of the module's).
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].answered)
      ++outcome.values;
    else
      params::SetValue(model, cells[i].cell, before[i]);
  }
  if (model.SystemValues[static_cast<size_t>(model.systemField)] == fieldValue)
    model.systemWorkingValue = workingValue;
  for (size_t i = 0; i < cells.size(); ++i)
    if (params::ValueOf(model, cells[i].cell) != before[i]) ++outcome.changed;
  // The drum setup that came is the one of the kit part 10 plays now.
  model.drumKitMarker = model.Value(params::Row::Program, 10);
  return outcome;
}

std::vector<ValueDifference> CompareAnswers(const params::ParameterModel& model,
                                            std::span<const midi::ModuleAnswer> answers) {
  gs::GsMemory module;
  for (const midi::ModuleAnswer& answer : answers)
    module.Apply(gs::DataSet(gs::Model::Gs, answer.address, answer.data));
  std::vector<ValueDifference> differences;
  for (const ReadCell& kept : ReadCells(model, answers)) {
    if (!kept.answered) continue;
    const int moduleByte = module.Read(gs::Model::Gs, kept.address);
    const int moduleValue = moduleByte - kept.bias;
    const int editorValue = params::ValueOf(model, kept.cell);
    if (moduleByte < 0 || moduleValue == editorValue) continue;
    const std::string what = kept.bias ? "Bend Range" : WhatOf(kept.address);
    differences.push_back({{what, PartOf(model, kept.cell), editorValue, moduleValue},
                           kept.cell,
                           kept.address,
                           static_cast<uint8_t>(moduleByte),
                           kept.bias});
  }
  std::sort(
      differences.begin(), differences.end(),
      [](const ValueDifference& a, const ValueDifference& b) { return a.address < b.address; });
  return differences;
}

void SendEditorValue(midi::SendPath& sendPath, const params::ParameterModel& model,
                     const ValueDifference& difference) {
  // A data set to the value's own address: it reaches the module as the
  // editor's channel messages would, and also a part whose channel is off.
  const uint8_t data[] = {static_cast<uint8_t>(
      std::clamp(params::ValueOf(model, difference.cell) + difference.bias, 0, 127))};
  sendPath.SendMessageWithId(midi::DataSetText(gs::Model::Gs, difference.address, data));
}

bool TakeModuleValue(params::ParameterModel& model, const ValueDifference& difference) {
  return params::TakeValue(model, difference.cell, difference.moduleByte - difference.bias);
}

}  // namespace tavlo::tools
