#pragma once

#include <cstdint>

#include "host/Pc98Ports.h"
#include "host/PortBus.h"

namespace tavlo::host {
class Machine;
}

namespace tavlo::host::devices {

// The wait port: each write takes about 0.6 us (256 writes are the 150 us of
// the program's IoWait).
class WaitPort final : public PortDevice {
 public:
  static constexpr uint64_t kNanosecondsPerWrite = 150000 / 256;

  explicit WaitPort(Machine& machine) : machine_(machine) {}

  bool Decodes(uint16_t port) const override { return port == ports::kWaitPort; }
  uint8_t In(uint16_t) override { return 0xFF; }
  void Out(uint16_t port, uint8_t value) override;

 private:
  Machine& machine_;
  uint64_t pendingNanoseconds_ = 0;
};

}  // namespace tavlo::host::devices
