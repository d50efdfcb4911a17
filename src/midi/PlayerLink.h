#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/Machine.h"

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

// The resident player as the editor finds it: through the host's shared
// segment, standing in for the timer-interrupt handler of the original.
class PlayerLink final : public PlayerService {
 public:
  // Reads the signature (five NULs when no player runs) and, when it is
  // "KEBRI", the version word.
  void Detect();
  // The same through a segment of another name (tests, several players).
  void Detect(const std::string& segmentName);
  const std::string& Signature() const { return signature_; }
  bool Resident() const { return signature_ == "KEBRI"; }
  uint16_t VersionWord() const { return versionWord_; }
  // Sending goes through the player (version above 3.5m).
  bool TakesMessages() const override { return Resident() && versionWord_ > 0x356D; }
  // NOT-BUILT: the player's service entry for volume and messages comes
  // with the player; until then what a player would take is dropped.
  void SetVolume(int) override {}
  void SendBytes(std::span<const uint8_t>) override {}

 private:
  std::string signature_ = std::string(5, '\0');
  uint16_t versionWord_ = 0;
};

}  // namespace tavlo::midi
