#pragma once

#include <ostream>

#include "player/CommandLine.h"

namespace tavlo::player {

// Runs one kebri command: starts the resident player for a song (in the
// background unless asked otherwise) or talks to the one running. Returns
// the exit status: 0 done, 1 a bad song, no player or a failure, 2 a bad
// command line.
int RunKebri(const KebriArguments& arguments, std::ostream& out, std::ostream& error);

}  // namespace tavlo::player
