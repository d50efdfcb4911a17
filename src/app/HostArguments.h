#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/HostAccess.h"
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

// Files named on the command line (--keys-file) are read through host.
HostArguments ParseHostArguments(const std::vector<std::string>& arguments,
                                 const host::HostAccess& host = host::HostAccess::System());
std::string HostUsage();

}  // namespace tavlo::app
