// libFuzzer target: any bytes given to the song reader, and the clock built
// from what it accepts, must end without a crash, a hang or undefined
// behaviour.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "player/SongClock.h"
#include "player/SongReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto song = tavlo::player::ReadSong(std::span(data, size), error);
  if (!song) return 0;
  const tavlo::player::SongClock clock(*song);
  for (const auto& event : song->events) {
    if (size_t{event.offset} + event.length > song->bytes.size()) __builtin_trap();
    const uint64_t microseconds = clock.Microseconds(event.tick);
    if (clock.TickAt(microseconds) > event.tick) __builtin_trap();
    clock.Bar(event.tick);
    clock.Tempo(event.tick);
  }
  return 0;
}
