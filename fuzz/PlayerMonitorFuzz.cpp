// The editor's monitor over what a resident player keeps for it: the note
// and controller tables, bar, tempo, volume and pause, the module's memory
// of both ports and the lock table, all from the input, read from the
// segment or answered to a call. Every value the monitor
// takes into the model must stay within its field, and every message it
// sends must be whole.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../tests/midi/FakePlayerCalls.h"
#include "FilesFuzzRig.h"
#include "host/GsMemoryArea.h"
#include "host/PlayerSegment.h"
#include "kit/FakeScreenHost.h"
#include "midi/ResidentPlayer.h"
#include "params/PlayerMonitor.h"

namespace {

using tavlo::midi::testing::FakePlayerCalls;

uint16_t Word(const uint8_t* data) { return static_cast<uint16_t>(data[0] | data[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 10;
  if (size < kHead) return 0;
  static tavlo::fuzzing::Rig rig;
  rig.Reset();
  FakePlayerCalls calls;
  calls.version = (data[0] & 1) != 0 ? 0x4061 : 0x3700;  // two ports, or one
  calls.keepsState = (data[0] & 2) != 0;
  rig.model.portB = (data[0] & 4) != 0;
  rig.model.currentRow = 1 + data[1] % 40;
  calls.bar = Word(data + 2);
  calls.tempo = Word(data + 4);
  calls.volume = Word(data + 6);
  calls.paused = (data[8] & 1) != 0;
  const size_t tables = std::min(size - kHead, calls.memory.size() - FakePlayerCalls::kNotes);
  std::memcpy(calls.memory.data() + FakePlayerCalls::kNotes, data + kHead, tables);

  // The rest: the module's memory of port A, then B, then the lock table.
  static const std::string name = "/tavlo-fuzz-monitor-" + std::to_string(::getpid());
  static std::unique_ptr<tavlo::host::PlayerSegment> segment = [] {
    std::string reason;
    // The segment goes with the run.
    std::atexit([] { tavlo::host::PlayerSegment::Remove(name); });
    return tavlo::host::PlayerSegment::Create(name, reason);
  }();
  if (segment) {
    namespace Protocol = tavlo::host::PlayerProtocol;
    for (size_t i = Protocol::kGsMemoryOffset; i < Protocol::kSize; ++i) segment->Byte(i).store(0);
    const tavlo::host::GsMemoryArea area(*segment);
    const size_t rest = size - kHead - tables;
    const uint8_t* more = data + kHead + tables;
    const size_t a = std::min(rest, area.kBytes), b = std::min(rest - a, area.kBytes);
    area.Publish(0, 0, std::span(more, a));
    area.Publish(1, 0, std::span(more + a, b));
    const size_t locks = std::min(rest - a - b, Protocol::Locks::kSize - 4);
    for (size_t i = 0; i < locks; ++i)
      segment->Byte(Protocol::kLockOffset + 4 + i).store(more[a + b + i]);
    calls.segment = segment.get();
  }
  tavlo::midi::ResidentPlayer player(rig.console, calls);
  player.Start();
  tavlo::kit::FakeScreenHost host(rig.console);
  host.mode = data[9] % 2 != 0 ? 4 : 3;
  tavlo::params::PlayerMonitor monitor(rig.console, rig.model, rig.send, player, host,
                                       [] { return tavlo::params::MonitorSwitches{}; });
  int barFlag = 1;
  monitor.BeginWait();
  for (int pass = 0; pass < 3; ++pass) monitor.Pass(barFlag);
  rig.Check(rig.model.PartValueTable[tavlo::midi::Row::PartialReserve][18]);
  return 0;
}
