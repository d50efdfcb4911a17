#pragma once

#include <array>
#include <span>
#include <vector>

#include "files/SetupMessages.h"
#include "gs/GsMemory.h"
#include "params/GsModelUpdate.h"
#include "params/ParameterModel.h"

namespace tavlo::files {

// What a setup from a file did to the model.
struct SetupTaken {
  int values = 0;                        // module values the messages set
  int notUnderstood = 0;                 // messages the module or the model had no use for
  std::vector<params::ModelCell> cells;  // the model's values that changed, each once
};

// Takes a file's messages into the model through a module memory that
// starts as the model's image: exclusive messages as they are, channel
// messages as the data sets of the parts that receive their channel (bank
// select, volume, pan, the two sends and RPN 0, the bend range), program
// changes as the module takes them.
class SetupImport {
 public:
  explicit SetupImport(params::ParameterModel& model);
  void Take(std::span<const uint8_t> message);
  const SetupTaken& Taken() const { return taken_; }

 private:
  bool TakeController(int channel, int controller, int value);
  bool Apply(std::span<const uint8_t> message);

  params::ParameterModel& model_;
  gs::GsMemory memory_;
  SetupTaken taken_;
  // The RPN each channel has selected (MSB << 7 | LSB), 3FFFh for none.
  std::array<int, 16> rpn_;
};

SetupTaken TakeSetup(const std::vector<Message>& messages, int broken,
                     params::ParameterModel& model);

}  // namespace tavlo::files
