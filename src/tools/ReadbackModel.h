#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "midi/ModuleReader.h"
#include "midi/SendPath.h"
#include "params/ModelAddresses.h"
#include "params/ParameterModel.h"
#include "tools/VerifyWindow.h"

namespace tavlo::tools {

// The requests of a read: every run of the module's memory that holds a
// value the editor keeps (system, the sixteen parts, their controller
// assignment and scale tuning, drum maps 1 and 2), none larger than a
// module answers in one data set.
std::vector<midi::ReadRequest> ReadRequests();

// What the module's answers did to the editor: the values of the editor's
// model they held, and how many of those were new to it.
struct ReadOutcome {
  int values = 0;
  int changed = 0;
  int refused = 0;  // values the module holds outside the editor's range: the editor kept its own
};
// Puts the module's answers into the editor's model.
ReadOutcome TakeAnswers(params::ParameterModel& model, std::span<const midi::ModuleAnswer> answers);

// A value the editor and the module hold differently: where it lies and
// the module's byte, beside what the Verify window shows.
struct ValueDifference {
  Difference shown;
  params::ModelCell cell;
  uint32_t address = 0;
  uint8_t moduleByte = 0;
  int bias = 0;  // the module's byte less the bias is the editor's value
};
// The editor's values that the answers hold differently, in address order.
std::vector<ValueDifference> CompareAnswers(const params::ParameterModel& model,
                                            std::span<const midi::ModuleAnswer> answers);
// The editor's value of a difference to the module, as a data set to the
// address the module keeps it at.
void SendEditorValue(midi::SendPath& sendPath, const params::ParameterModel& model,
                     const ValueDifference& difference);
// The module's value of a difference into the editor's model; false when
// the editor cannot hold it (it keeps its own).
bool TakeModuleValue(params::ParameterModel& model, const ValueDifference& difference);

}  // namespace tavlo::tools
