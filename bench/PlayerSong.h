#pragma once

// The song the benchmarks of the player play: 3200 steps of a 32nd note at
// 200 bpm, each a part exclusive setting part (step % 16)'s cutoff and a pan
// of that part's channel.
#include <cstdint>
#include <vector>

#include "gs/AddressMap.h"
#include "player/Song.h"

namespace tavlo::bench {

inline player::Song GsSong() {
  player::Song song;
  song.ticksPerQuarter = 480;
  song.title = "GS";
  song.tempos.push_back({0, 300000});
  for (uint32_t step = 0; step < 3200; ++step) {
    const auto part = static_cast<uint8_t>(step % 16);
    const auto block = static_cast<uint8_t>(0x10 | gs::GsBlockOfPart(part));
    const auto value = static_cast<uint8_t>(14 + step % 100);
    const auto sum = static_cast<uint8_t>(0x40 + block + 0x32 + value);
    const std::vector<uint8_t> exclusive{
        0xF0, 0x41,  0x10, 0x42,  0x12,
        0x40, block, 0x32, value, static_cast<uint8_t>((0x80 - (sum & 0x7F)) & 0x7F),
        0xF7};
    const auto add = [&](player::SongEventKind kind, const std::vector<uint8_t>& bytes) {
      song.events.push_back({60 * step, player::SongPort::A, kind,
                             static_cast<uint32_t>(song.bytes.size()),
                             static_cast<uint32_t>(bytes.size())});
      song.bytes.insert(song.bytes.end(), bytes.begin(), bytes.end());
    };
    add(player::SongEventKind::Exclusive, exclusive);
    add(player::SongEventKind::Message,
        {static_cast<uint8_t>(0xB0 | part), 0x0A, static_cast<uint8_t>(step % 128)});
  }
  song.endTick = 60 * 3200;
  return song;
}

}  // namespace tavlo::bench
