// The song's messages through the player's locks: the first bytes are lock
// entries written into a segment, the rest a stream of the song's messages.
// A channel message that goes out is not locked; every exclusive that goes
// out for a data set is whole and right, and writes no locked address.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "gs/Exclusive.h"
#include "host/PlayerLocks.h"
#include "host/outputs/MessageAssembler.h"
#include "player/LockFilter.h"

namespace {

namespace Locks = tavlo::host::PlayerProtocol::Locks;

bool Locked(const std::vector<tavlo::host::PlayerLock>& locks, tavlo::gs::Address address) {
  const auto bytes = tavlo::gs::AddressBytes(address);
  for (const auto& lock : locks)
    if (lock.kind == Locks::kAddress && lock.port == 0 && lock.bytes[0] == bytes[0] &&
        lock.bytes[1] == bytes[1] && lock.bytes[2] == bytes[2])
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = "/tavlo-fuzz-locks-" + std::to_string(::getpid());
  static std::unique_ptr<tavlo::host::PlayerSegment> segment = [] {
    std::string reason;
    // The segment goes with the run.
    std::atexit([] { tavlo::host::PlayerSegment::Remove(name); });
    return tavlo::host::PlayerSegment::Create(name, reason);
  }();
  if (!segment || size < 1) return 0;
  const size_t entries = std::min<size_t>(data[0] % 8, (size - 1) / 6);
  const tavlo::host::PlayerLocks locks(*segment);
  locks.Clear();
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* e = data + 1 + 6 * i;
    locks.Add({static_cast<uint8_t>(1 + e[0] % 2),
               static_cast<uint8_t>(e[1] & 1),
               {e[2], e[3], e[4]},
               e[5]});
  }
  const auto held = locks.Entries();
  tavlo::player::LockFilter filter(*segment);
  tavlo::host::outputs::MessageAssembler assembler;
  for (size_t i = 1 + 6 * entries; i < size; ++i) {
    const auto message = assembler.Feed(data[i]);
    if (message.empty()) continue;
    if (message[0] != 0xF0) {
      filter.Passes(0, message);
      continue;
    }
    const auto parsed = tavlo::gs::ParseExclusive(message);
    for (const auto& out : filter.Exclusive(0, message)) {
      if (parsed.status != tavlo::gs::Exclusive::Status::Valid ||
          parsed.command != tavlo::gs::Command::DataSet)
        continue;
      const auto sent = tavlo::gs::ParseExclusive(out);
      if (sent.status != tavlo::gs::Exclusive::Status::Valid) __builtin_trap();
      for (size_t b = 0; b < sent.data.size(); ++b)
        if (Locked(held, sent.address + static_cast<tavlo::gs::Address>(b))) __builtin_trap();
    }
  }
  return 0;
}
