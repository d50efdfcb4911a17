#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/outputs/OutputChoice.h"

namespace tavlo::player {

// Usage: no command at all, answered with the usage and status 2.
enum class KebriCommand {
  Play,
  Status,
  Pause,
  Continue,
  Volume,
  Bar,
  Stop,
  UnlockAll,
  ListOutputs,
  Help,
  Usage
};

struct KebriArguments {
  KebriCommand command = KebriCommand::Usage;
  std::string song;
  int volume = 0;
  int bar = 0;               // --bar: the bar, or the bars to move by
  bool barRelative = false;  // --bar +N / -N
  std::optional<host::outputs::OutputChoice> outA;
  std::optional<host::outputs::OutputChoice> outB;
  bool foreground = false;
  std::string error;  // set when the command line cannot be used
};

KebriArguments ParseKebriArguments(const std::vector<std::string>& arguments);
std::string KebriUsage();

}  // namespace tavlo::player
