/*
 * Adds a card's base port to the MPU-401 model, deriving the data and status ports from that base
 * and leaving both to the base class.
 */
#include "host/devices/SoundBlasterMpu.h"

namespace tavlo::host::devices {

SoundBlasterMpu::SoundBlasterMpu(uint16_t base, std::unique_ptr<outputs::ByteSink> output,
                                 Mpu401Faults faults)
    : Mpu401(static_cast<uint16_t>(base + ports::kSoundBlasterMpuData),
             static_cast<uint16_t>(base + ports::kSoundBlasterMpuStatus), std::move(output),
             faults),
      base_(base) {}

bool SoundBlasterMpu::Decodes(uint16_t port) const {
  return port == base_ || Mpu401::Decodes(port);
}

// The base port reads as the card's idle register, anything but FFh.
uint8_t SoundBlasterMpu::In(uint16_t port) { return port == base_ ? 0x00 : Mpu401::In(port); }

void SoundBlasterMpu::Out(uint16_t port, uint8_t value) {
  // Writes to the base port end here, because Mpu401::Out takes any port but the status port for
  // data.
  if (port != base_) Mpu401::Out(port, value);
}

}  // namespace tavlo::host::devices
