#pragma once

#include <memory>

#include "console/Console.h"
#include "host/Frontend.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "kit/RecordingMpu.h"
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"

namespace tavlo::kit {

// The editor's parts without the program around them: a machine on a
// virtual clock with the given frontend, the console with its screen set up,
// the model at its start-up values, no resident player, and the send path to
// the recording MPU-401.
struct HeadlessEditor {
  explicit HeadlessEditor(
      std::unique_ptr<host::Frontend> frontend = std::make_unique<host::HeadlessFrontend>(),
      Recording recording = Recording::Bytes);

  host::Machine machine;
  console::Console console;
  params::ParameterModel model;
  midi::OutputPort port;
  midi::NoPlayer player;
  midi::SendPath send;
  RecordingMpu mpu;
};

}  // namespace tavlo::kit
