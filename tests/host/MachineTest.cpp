/*
 * Runs the machine without a window on a written key script and checks which keys come out, how
 * far the virtual clock gets and with what status the run ends. The tests read and idle in a loop
 * as a console would, and take a thrown ProgramExit as the normal end of a run. The last test asks
 * for a window under a video driver that does not exist, and that failure also has to arrive as a
 * ProgramExit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/Machine.h"
#include "host/ProgramExit.h"

namespace tavlo::host {
namespace {

MachineOptions Headless(std::string script) {
  MachineOptions options;
  options.frontend = FrontendKind::Headless;
  options.keyScript = std::move(script);
  return options;
}

// A key wait as the console runs it: read, else let the machine idle.
struct WaitResult {
  std::vector<std::string> keys;
  int status = -1;
  uint64_t endMicroseconds = 0;
};

// Returns normally even if no ProgramExit comes: after 100 000 passes the loop gives up and status
// is still -1, which the callers' check for 0 catches.
WaitResult ReadUntilExit(Machine& machine) {
  WaitResult result;
  try {
    for (int pass = 0; pass < 100'000; ++pass) {
      std::string key = machine.ReadKey();
      if (!key.empty())
        result.keys.push_back(key);
      else
        machine.IdleWait();
    }
  } catch (const ProgramExit& exit) {
    result.status = exit.status;
  }
  result.endMicroseconds = machine.Microseconds();
  return result;
}

TEST(MachineTest, HeadlessRunEndsWhenTheScriptIsUsedUp) {
  Machine machine(Headless("a F1"));
  const WaitResult result = ReadUntilExit(machine);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.keys, (std::vector<std::string>{"a", ExtendedKey(59)}));
}

TEST(MachineTest, HeadlessRunEndsOnlyAfterTheLastWait) {
  Machine machine(Headless("a WAIT:50 b WAIT:30"));
  const WaitResult result = ReadUntilExit(machine);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.keys, (std::vector<std::string>{"a", "b"}));
  // The waits of 50 and 30 ms make 80 000 microseconds, so the last one counts although no key
  // follows it. The upper bound leaves the idle passes less than 20 ms.
  EXPECT_GE(result.endMicroseconds, 80'000u);
  EXPECT_LT(result.endMicroseconds, 100'000u);
}

TEST(MachineTest, HeadlessWaitPassesInOneStep) {
  // An hour of waiting takes a handful of idle passes, not 720 000.
  Machine machine(Headless("WAIT:3600000 a"));
  const WaitResult result = ReadUntilExit(machine);
  // Small waiting steps would use up the 100 000 passes of ReadUntilExit and leave -1 here.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.keys, std::vector<std::string>{"a"});
  EXPECT_LT(result.endMicroseconds, 3'600'000'000u + 10'000u);
}

TEST(MachineTest, ScriptKeysShowInTheKeyGroups) {
  Machine machine(Headless("+CAPS d"));
  machine.ReadKey();
  EXPECT_EQ(machine.ReadKey(), "d");
  EXPECT_EQ(machine.KeyGroupBits(KeyGroup(Pc98Key::D)), KeyBit(Pc98Key::D));
  machine.Matrix().Set(Pc98Key::Shift, true);  // the real keyboard adds its own
  // Shift comes from the matrix and Caps from the script, and the group must show both bits
  // together.
  EXPECT_EQ(machine.KeyGroupBits(14), KeyBit(Pc98Key::Shift) | KeyBit(Pc98Key::Caps));
}

TEST(MachineTest, HeadlessTimeIsVirtual) {
  Machine machine(Headless(""));
  const uint64_t start = machine.Microseconds();
  machine.IoWait();
  EXPECT_EQ(machine.Microseconds() - start, 150u);
  machine.DelayMicroseconds(2'000'000);
  EXPECT_EQ(machine.Microseconds() - start, 2'000'150u);
  EXPECT_TRUE(machine.VirtualTime());
}

TEST(MachineTest, BadScriptEndsWithUsageStatus) {
  try {
    Machine machine(Headless("a NOSUCHKEY"));
    FAIL() << "the machine took a bad script";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 64);
  }
}

TEST(MachineTest, WindowThatCannotOpenEndsWithStatusOne) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // Copied, because the setenv below may invalidate the string that getenv points to.
  const std::string saved = old ? old : "";
  ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  int status = -1;
  try {
    MachineOptions options;
    options.frontend = FrontendKind::Window;
    Machine machine(options);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  if (old)
    ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    ::unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace tavlo::host
