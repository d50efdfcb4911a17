// libFuzzer target: any bytes given to the sequencer song reader, in both
// layouts, and the clock built from what it accepts, must end without a
// crash, a hang or undefined behaviour. The first byte picks the layout;
// the rest gets the layout's signature in front, so the fuzzer starts past
// the signature check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "player/RcpReader.h"
#include "player/SongClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using tavlo::player::RcpLayout;
  const RcpLayout layout = data[0] & 1 ? RcpLayout::G36 : RcpLayout::Rcp;
  const char* signature =
      layout == RcpLayout::Rcp ? "RCM-PC98V2.0(C)COME ON MUSIC" : "COME ON MUSIC RECOMPOSER RCP3.0";
  std::vector<uint8_t> file(signature, signature + std::strlen(signature));
  file.insert(file.end(), data + 1, data + size);
  if (tavlo::player::RcpLayoutOf(file) != layout) __builtin_trap();
  std::string error;
  // Small bounds keep each input quick; the paths that hit them are the same.
  const tavlo::player::RcpLimits limits{1u << 12, 1u << 15};
  const auto song = tavlo::player::ReadRcpSong(file, layout, error, limits);
  if (!song) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const tavlo::player::SongClock clock(*song);
  uint32_t previous = 0;
  for (const auto& event : song->events) {
    if (size_t{event.offset} + event.length > song->bytes.size()) __builtin_trap();
    if (event.tick < previous || event.tick > song->endTick) __builtin_trap();
    previous = event.tick;
    const uint64_t microseconds = clock.Microseconds(event.tick);
    if (clock.TickAt(microseconds) > event.tick) __builtin_trap();
    clock.Bar(event.tick);
  }
  return 0;
}
