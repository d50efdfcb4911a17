#pragma once

#include <string>
#include <vector>

#include "console/Console.h"
#include "host/PlayerLocks.h"
#include "params/ModelAddresses.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// XFER+f.1: the highlighted value of the All, Part1 or Part2 screen held
// against the song. The player keeps the locks in its segment (they hold
// while the editor runs a shell or has ended) and drops the song's messages
// that would change a locked value: the exclusive at its address and, for
// a part's value a channel message sets, that message on the part's channel.
class ValueLocks {
 public:
  enum class Outcome { Locked, Unlocked, NoPlayer, NotLockable, Full };

  // The locks that hold a cell on a port (0 A, 1 B); none for a value the
  // module does not keep.
  static std::vector<host::PlayerLock> LocksOf(const ParameterModel& model, const ModelCell& cell,
                                               int port);
  static bool Locked(const host::PlayerLocks& locks, const ParameterModel& model,
                     const ModelCell& cell, int port);
  // Locks the cell at its value, or frees it when it is locked.
  static Outcome Toggle(const host::PlayerLocks& locks, const ParameterModel& model,
                        const ModelCell& cell, int port);
  // The row-25 text of an outcome.
  static std::string Message(Outcome outcome, const ModelCell& cell, int value);

  // The mark beside a cell of the screen in force (mode 2 All, 3 Part1,
  // 4 Part2): "*" in magenta when locked, a space when not.
  static void ShowMark(console::Console& console, const ParameterModel& model, int mode,
                       const ModelCell& cell, bool locked);
  // Every locked cell's mark on the screen in force.
  static void ShowMarks(console::Console& console, const ParameterModel& model, int mode,
                        const host::PlayerLocks& locks, int port);
};

}  // namespace tavlo::params
