#pragma once

#include <string>

#include "host/OutputDevices.h"
#include "midi/DeviceStartUp.h"

namespace tavlo::app {

// The window's title: the device the start-up chose and the host output
// behind it, as it stands now ("TAVLO — MPU-401 → JACK midi-monitor").
std::string WindowTitle(midi::StartUpOutput chosen, const host::AttachedOutputs& outputs);

}  // namespace tavlo::app
