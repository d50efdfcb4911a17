/*
 * Sends and shows what a loader has already stored in the model, and cuts file names down to their
 * base. The senders read the model themselves, so a value must be stored before the call.
 */
#include "files/LoadedValues.h"

#include "params/ModelTables.h"
#include "params/PartChannel.h"
#include "params/SystemScreen.h"

namespace tavlo::files {

void SendLoadedPartValue(const params::ParameterModel& model, midi::SendPath& sendPath, int part,
                         int row) {
  if (row >= params::Row::VibratoRate && row <= params::Row::VelocityOffset) {
    sendPath.SendParameter(row, part, model.Value(row, part));
  } else if (row >= params::Row::Program && row <= params::Row::BendRange) {
    sendPath.SendChannelParameter(part, row, model.Value(row, part));
  }
}

void ShowLoadedSystemValues(console::Console& console, params::ParameterModel& model,
                            midi::SendPath& sendPath, bool send) {
  for (int k = 0; k <= params::kMasterVolume; ++k) {
    console.SetColour(console::kWhite);
    params::ShowSystemField(console, model, k);
    if (send) sendPath.SendSystemValue(k, model.SystemValues[static_cast<size_t>(k)]);
  }
  // Both are set together: the working value has to be that of the current field.
  model.systemField = 0;
  model.systemWorkingValue = model.SystemValues[0];
}

void ShowLoadedChannel(console::Console& console, const params::ParameterModel& model, int part) {
  console.SetColour(console::kCyan);
  params::PrintPartChannel(console, model, part);
}

std::string BaseName(const std::string& name) {
  const size_t slash = name.rfind('/');
  // The search for a dot starts after the last slash: "a.b/c.d.e" gives "a.b/c", and "a.b/" stays
  // as it is.
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.find('.', start);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace tavlo::files
