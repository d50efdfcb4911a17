#pragma once

#include <cstdint>
#include <span>

namespace tavlo::midi {

// What the send path asks of the resident player.
class PlayerService {
 public:
  virtual ~PlayerService() = default;
  // The player takes the messages (and the master volume) instead of the port.
  virtual bool TakesMessages() const = 0;
  virtual void SetVolume(int percent) = 0;
  virtual void SendBytes(std::span<const uint8_t> bytes) = 0;
};

// No resident player: everything goes to the port.
class NoPlayer final : public PlayerService {
 public:
  bool TakesMessages() const override { return false; }
  void SetVolume(int) override {}
  void SendBytes(std::span<const uint8_t>) override {}
};

}  // namespace tavlo::midi
