/*
 * Applies a list of MIDI messages to the model and counts what was taken and what was not. Take
 * sorts each message: exclusives and program changes go straight to Apply, while controllers are
 * first turned into data sets for the parts that receive their channel, so that they follow the
 * same path. The selected RPN and the memory image carry over from message to message, so the
 * order of the messages matters.
 */
#include "files/SetupImport.h"

#include <algorithm>

#include "gs/Exclusive.h"
#include "params/ModelAddresses.h"

namespace tavlo::files {

namespace {

// Both selector bytes at 127, the null RPN of the MIDI standard: data entry then sets nothing.
constexpr int kNoRpn = 0x3FFF;
constexpr int kBendRangeRpn = 0;

// The part value a controller sets, as the module keeps it.
std::optional<gs::GsPart> PartValueOf(int controller) {
  switch (controller) {
    case 0:
      return gs::GsPart::ToneBank;
    case 7:
      return gs::GsPart::Level;
    case 10:
      return gs::GsPart::Pan;
    case 91:
      return gs::GsPart::ReverbSend;
    case 93:
      return gs::GsPart::ChorusSend;
    default:
      return std::nullopt;
  }
}

// A program change counts by its ranges, and a reset counts as no value.
int ValuesOf(const gs::GsUpdate& update) {
  if (update.kind == gs::GsUpdate::Kind::Program) return static_cast<int>(update.Ranges().size());
  if (update.kind == gs::GsUpdate::Kind::Reset) return 0;
  return update.count;
}

}  // namespace

SetupImport::SetupImport(params::ParameterModel& model)
    : model_(model), memory_(ModuleImage(model)) {
  rpn_.fill(kNoRpn);
}

bool SetupImport::Apply(std::span<const uint8_t> message) {
  const params::ModelChanges changes = params::ApplyGsMessage(memory_, model_, message);
  // A value the model cannot hold stays the model's (and the module's, which
  // is sent only what the model took): it counts as not taken.
  const int refused = static_cast<int>(changes.refused.size());
  // Three values with one refused add 2 here and 1 to notUnderstood; the floor at 0 keeps the
  // total from falling.
  taken_.values += std::max(0, ValuesOf(changes.update) - refused);
  taken_.notUnderstood += refused;
  // A cell set twice is listed once, at its first place.
  for (const params::ModelCell& cell : changes.cells)
    if (std::find(taken_.cells.begin(), taken_.cells.end(), cell) == taken_.cells.end())
      taken_.cells.push_back(cell);
  return changes.update.Taken();
}

bool SetupImport::TakeController(int channel, int controller, int value) {
  int& rpn = rpn_[static_cast<size_t>(channel)];
  if (controller == 101 || controller == 100) {
    // Each controller replaces one 7-bit half: from 0x3FFF, 101 with value 0 gives 0x7F, then 100
    // with value 0 gives 0, the bend range.
    rpn = controller == 101 ? (value << 7 | (rpn & 0x7F)) : ((rpn & 0x3F80) | value);
    return true;
  }
  if (controller == 98 || controller == 99) {  // an NRPN: the data entry is not the bend range
    rpn = kNoRpn;
    return true;
  }
  // Collected first, so that a return of false below leaves the model as it was.
  std::vector<Message> dataSets;
  for (int part = 0; part < gs::kParts; ++part) {
    if (!memory_.Receives(part, channel)) continue;
    const std::array<uint8_t, 1> data = {static_cast<uint8_t>(value)};
    if (const auto parameter = PartValueOf(controller)) {
      dataSets.push_back(gs::DataSet(
          gs::Model::Gs, gs::address::PartValue(part, static_cast<int>(*parameter)), data));
    } else if (controller == 6 && rpn == kBendRangeRpn) {
      // The depth with its bias added must still fit in seven bits.
      if (value > 0x7F - params::kBendRangeBias) return false;
      const std::array<uint8_t, 1> depth = {static_cast<uint8_t>(value + params::kBendRangeBias)};
      dataSets.push_back(gs::DataSet(gs::Model::Gs, params::BendRangeAddress(part + 1), depth));
    } else if (!(controller == 38 && rpn == kBendRangeRpn)) {
      // Controller 38 under the bend range passes without a data set and counts as understood;
      // others without a part value end here.
      return false;  // the bend range's cents: the module has no use for them
    }
  }
  for (const Message& dataSet : dataSets) Apply(dataSet);
  return true;
}

void SetupImport::Take(std::span<const uint8_t> message) {
  if (message.empty()) return;
  const uint8_t status = message[0];
  bool understood = false;
  if (status == 0xF0 || ((status & 0xF0) == 0xC0 && message.size() == 2)) {
    understood = Apply(message);
  } else if ((status & 0xF0) == 0xB0 && message.size() == 3) {
    understood = TakeController(status & 0x0F, message[1], message[2]);
  }
  // Wrong lengths and other statuses are counted here as well.
  if (!understood) ++taken_.notUnderstood;
}

SetupTaken TakeSetup(const std::vector<Message>& messages, int broken,
                     params::ParameterModel& model) {
  SetupImport import(model);
  for (const Message& message : messages) import.Take(message);
  SetupTaken taken = import.Taken();
  taken.notUnderstood += broken;
  return taken;
}

}  // namespace tavlo::files
