#pragma once

#include <ostream>

#include "host/OutputConfig.h"

namespace tavlo::host {

class Machine;

// Puts the machine's device models on its port bus: the system timer with
// port 42h and the wait port always; the MPU-401 board, the RS-232C USART
// and the Sound Blaster MPU interface each when its output opens (an
// output of "none", or one that cannot be opened, leaves the device absent;
// the reason goes to errors in one line, as does a failure while sending,
// and the machine notes it). Unset outputs count as "none":
// run ResolveDefaults first.
void AttachOutputDevices(Machine& machine, const OutputConfig& config, std::ostream& errors);

}  // namespace tavlo::host
