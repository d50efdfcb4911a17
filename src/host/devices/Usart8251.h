#pragma once

#include <cstdint>
#include <memory>

#include "host/Pc98Ports.h"
#include "host/PortBus.h"
#include "host/outputs/ByteSink.h"

namespace tavlo::host::devices {

struct Usart8251Faults {
  // The line shows a break: the status keeps its sync/break-detect bit set,
  // so the start-up's self-test fails.
  bool failSelfTest = false;
};

// The 8251 USART of the built-in RS-232C port: data at 30h, command and
// status at 32h. After a reset the first command-port write is the mode
// instruction; a synchronous mode is followed by its sync characters (this
// is why the start-up writes 00h three times before the internal reset).
class Usart8251 final : public PortDevice {
 public:
  explicit Usart8251(std::unique_ptr<outputs::ByteSink> output, Usart8251Faults faults = {});

  bool Decodes(uint16_t port) const override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  uint8_t Mode() const { return io_.mode; }
  uint8_t CommandRegister() const { return io_.command; }

 private:
  void WriteControl(uint8_t value);

  struct IO {
    uint8_t mode = 0;
    uint8_t command = 0;
  } io_;
  struct State {
    bool expectMode = true;
    int syncCharactersPending = 0;
  } state_;
  std::unique_ptr<outputs::ByteSink> output_;
  Usart8251Faults faults_;
};

}  // namespace tavlo::host::devices
