#pragma once

#include "host/devices/Mpu401.h"

namespace tavlo::host::devices {

// The MPU-401 interface of a Sound Blaster 16 for the PC-98: the card answers
// at its base port, the interface sits at base + 6000h (data) and base +
// 6100h (status/command).
class SoundBlasterMpu final : public Mpu401 {
 public:
  static constexpr uint16_t kDataOffset = 0x6000;
  static constexpr uint16_t kStatusOffset = 0x6100;
  // One of the bases the card can be set to: 20D2h, 20D4h ... 20DEh.
  static constexpr uint16_t kDefaultBase = 0x20D2;

  SoundBlasterMpu(uint16_t base, std::unique_ptr<outputs::ByteSink> output,
                  Mpu401Faults faults = {});

  bool Decodes(uint16_t port) const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  uint16_t base_;
};

}  // namespace tavlo::host::devices
