#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace tavlo::player {

class ModuleState;
using Message = std::vector<uint8_t>;

// What the module was last sent on the 16 channels of one port, followed
// message by message (the song's, those sent through the player, the
// editor's table edits), so that a pause can silence exactly what sounds and
// a continue or a volume change can bring every channel back to where it
// was.
class ChannelState {
 public:
  static constexpr int kDefaultVolume = 100;

  // Takes note of a channel message as it goes out.
  void Follow(std::span<const uint8_t> message);

  // Note-offs for every sounding note, and the held pedals (64-67) back to
  // 0 on every channel that used them. Forgets the notes and the pedals.
  std::vector<Message> Silence();
  // The same, then all notes off on every channel the song used: the end.
  std::vector<Message> SilenceForGood();
  // Per used channel: bank select, program, the controllers the song set
  // (volume scaled to percent), and the pitch bend. A module's part values
  // (volume, pan, the sends, which an exclusive may have set since) come
  // from it when one is given.
  std::vector<Message> Restore(int percent, const ModuleState* module = nullptr) const;
  // Every channel's volume, scaled to percent.
  std::vector<Message> Volumes(int percent, const ModuleState* module = nullptr) const;

  // The last (unscaled) value of a controller, or -1.
  int Controller(int channel, int number) const { return channels_[channel].controller[number]; }
  static uint8_t Scaled(int volume, int percent) {
    return static_cast<uint8_t>(volume * percent / 100);
  }

 private:
  struct Channel {
    Channel() { controller.fill(-1); }
    std::array<int16_t, 128> controller;
    int16_t program = -1;
    int bend = -1;  // 14 bits
    std::bitset<128> sounding;
    uint8_t pedalsUsed = 0;  // bit n: controller 64 + n
    bool used = false;
  };
  std::array<Channel, 16> channels_;
};

}  // namespace tavlo::player
