/*
 * Holds a parsed kebri command line: the command, and beside it the values that only some commands
 * fill in.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/outputs/OutputChoice.h"

namespace tavlo::player {

enum class KebriCommand { Play, Status, Pause, Continue, Volume, Stop, Help };

// A caller looks at error first; with it set, the other fields may be half filled.
struct KebriArguments {
  KebriCommand command = KebriCommand::Help;
  std::string song;
  int volume = 0;
  std::optional<host::outputs::OutputChoice> outA;
  std::optional<host::outputs::OutputChoice> outB;
  bool foreground = false;
  std::string error;  // set when the command line cannot be used
};

KebriArguments ParseKebriArguments(const std::vector<std::string>& arguments);
std::string KebriUsage();

}  // namespace tavlo::player
