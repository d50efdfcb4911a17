#pragma once

#include <cstdint>
#include <string>

#include "host/Machine.h"

namespace tavlo::midi {

// The resident player as the editor finds it: through the host's shared
// segment, standing in for the timer-interrupt handler of the original.
class PlayerLink {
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
  bool TakesMessages() const { return Resident() && versionWord_ > 0x356D; }

 private:
  std::string signature_ = std::string(5, '\0');
  uint16_t versionWord_ = 0;
};

}  // namespace tavlo::midi
