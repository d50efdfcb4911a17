#pragma once

#include "host/devices/Mpu401.h"

namespace tavlo::host::devices {

// The MPU-401 interface of a Sound Blaster 16 for the PC-98: the card answers
// at its base port (one of ports::kSoundBlasterBases), the interface above it.
class SoundBlasterMpu final : public Mpu401 {
 public:
  SoundBlasterMpu(uint16_t base, std::unique_ptr<outputs::ByteSink> output,
                  Mpu401Faults faults = {});

  bool Decodes(uint16_t port) const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  uint16_t base_;
};

}  // namespace tavlo::host::devices
