#pragma once

#include <cstdint>

#include "host/Pc98Ports.h"
#include "host/PortBus.h"

namespace tavlo::host::devices {

// The two system clocks of the PC-98, told apart by bit 5 of port 42h. The
// timer runs at 1.9968 MHz on the 8 MHz family, 2.4576 MHz on the other.
enum class SystemClock { FiveMegahertzFamily, EightMegahertzFamily };

// Counter 2 of the 8253 interval timer (75h, control word at 77h), which
// clocks the RS-232C USART, and the system port 42h that tells the clock.
class SystemTimer final : public PortDevice {
 public:
  explicit SystemTimer(SystemClock clock = SystemClock::EightMegahertzFamily) : clock_(clock) {}

  bool Decodes(uint16_t port) const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  uint16_t Divisor() const { return io_.divisor; }
  uint8_t CounterMode() const { return io_.mode; }
  int TimerHertz() const;
  // What the USART transmits at with its x16 clock; 0 before the counter is set.
  int BaudRate() const;

 private:
  struct IO {
    uint8_t access = 0;  // read/write bits of the control word: 3 = low, then high
    uint8_t mode = 0;
    uint16_t divisor = 0;
  } io_;
  struct State {
    bool highByteNext = false;
  } state_;
  SystemClock clock_;
};

}  // namespace tavlo::host::devices
