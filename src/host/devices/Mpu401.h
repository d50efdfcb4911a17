#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "host/Pc98Ports.h"
#include "host/PortBus.h"
#include "host/outputs/ByteSink.h"

namespace tavlo::host::devices {

// Faults a test can give the interface.
struct Mpu401Faults {
  int busyPolls = 0;               // status reads that still show "busy"
  bool neverAcknowledges = false;  // commands are taken but never answered
};

// An MPU-401 compatible interface: a data port and a status/command port.
// In UART mode every data byte written goes to the output; before that
// (the "intelligent" mode after power-up or reset) data bytes are ignored.
class Mpu401 : public PortDevice {
 public:
  Mpu401(uint16_t dataPort, uint16_t statusPort, std::unique_ptr<outputs::ByteSink> output,
         Mpu401Faults faults = {});

  bool Decodes(uint16_t port) const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // The faults are live: a test may change them after start-up.
  Mpu401Faults& Faults() { return faults_; }
  bool UartMode() const { return state_.uartMode; }

 private:
  uint8_t ReadStatus();
  uint8_t ReadData();
  void WriteCommand(uint8_t command);
  void Answer(uint8_t byte);

  struct IO {
    uint16_t dataPort;
    uint16_t statusPort;
  } io_;
  struct State {
    bool uartMode = false;
    std::deque<uint8_t> input;  // bytes for the program to read
  } state_;
  std::unique_ptr<outputs::ByteSink> output_;
  Mpu401Faults faults_;
};

}  // namespace tavlo::host::devices
