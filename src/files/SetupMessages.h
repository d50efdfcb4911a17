#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gs/GsMemory.h"
#include "params/ParameterModel.h"

namespace tavlo::files {

using Message = std::vector<uint8_t>;

// The module's memory as the editor's model sets it: a GS reset's values,
// then every value of the model the module keeps (the controller assignment
// and scale tuning on the current part, the drum setup of notes 27-88 on
// drum map 1).
gs::GsMemory ModuleImage(const params::ParameterModel& model);

// The whole setup as exclusive messages: a GS reset, then the image's data
// sets block by block in packets of at most 128 bytes; a packet holding only
// what the reset sets is left out, drum map 1's pages of the model are
// always there (the model's kit defaults are not the reset's), and the
// display pattern only when it shows a dot.
std::vector<Message> SetupExclusives(const params::ParameterModel& model);

// Each part's bank select and program, volume, pan, reverb and chorus send
// and bend range (RPN 0) on its receive channel; a part that receives no
// channel, or one that other parts receive too, has none.
std::vector<Message> SetupChannelMessages(const params::ParameterModel& model);

// Messages one after the other, as a .syx file holds them.
std::string JoinMessages(const std::vector<Message>& messages);

}  // namespace tavlo::files
