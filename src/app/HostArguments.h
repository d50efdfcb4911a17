#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Machine.h"
#include "host/OutputConfig.h"

namespace tavlo::app {

// The command line split into the host's options and the program's own
// switch text.
struct HostArguments {
  host::MachineOptions machine;
  host::OutputConfig outputs;  // unset entries: the [host] section, then the defaults
  bool listOutputs = false;
  bool help = false;
  std::string commandLineTail;  // the switches, joined by spaces
  std::string error;            // set when the command line cannot be used
};

HostArguments ParseHostArguments(const std::vector<std::string>& arguments);
std::string HostUsage();

}  // namespace tavlo::app
