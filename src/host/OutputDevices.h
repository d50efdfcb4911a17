#pragma once

#include <memory>
#include <ostream>

#include "host/ExclusiveQueue.h"
#include "host/OutputConfig.h"
#include "host/outputs/OutputState.h"

namespace tavlo::host {

class Machine;

// The state of each device's open output; empty where the device is absent.
struct AttachedOutputs {
  std::shared_ptr<outputs::OutputState> mpu;
  std::shared_ptr<outputs::OutputState> serial;
  std::shared_ptr<outputs::OutputState> soundBlaster;
};

// Puts the machine's device models on its port bus: the system timer with
// port 42h and the wait port always; the MPU-401 board, the RS-232C USART
// and the Sound Blaster MPU interface each when its output opens (an
// output of "none", or one that cannot be opened, leaves the device absent;
// the reason goes to errors in one line, as does a failure while sending,
// and the machine notes it). Unset outputs count as "none":
// run ResolveDefaults first. The built-in synthesizer answers data
// requests into answers, when there is one.
AttachedOutputs AttachOutputDevices(Machine& machine, const OutputConfig& config,
                                    std::ostream& errors,
                                    std::shared_ptr<ExclusiveQueue> answers = nullptr);

}  // namespace tavlo::host
