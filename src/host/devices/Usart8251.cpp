#include "host/devices/Usart8251.h"

namespace tavlo::host::devices {

using namespace ports;

Usart8251::Usart8251(std::unique_ptr<outputs::ByteSink> output, Usart8251Faults faults)
    : output_(std::move(output)), faults_(faults) {}

bool Usart8251::Decodes(uint16_t port) const { return port == kUsartData || port == kUsartCommand; }

uint8_t Usart8251::In(uint16_t port) {
  if (port == kUsartData) return 0x00;  // nothing is ever received
  // Bytes leave at once, so the transmitter is always ready and empty.
  uint8_t status = kUsartTxReady | kUsartTxEmpty;
  if (faults_.failSelfTest) status |= kUsartSyncDetect;
  return status;
}

void Usart8251::Out(uint16_t port, uint8_t value) {
  if (port == kUsartCommand) {
    WriteControl(value);
    return;
  }
  if ((io_.command & kUsartTransmitEnable) != 0 && !state_.expectMode && output_)
    output_->Receive(value);
}

void Usart8251::WriteControl(uint8_t value) {
  if (state_.syncCharactersPending > 0) {
    --state_.syncCharactersPending;
    return;
  }
  if (state_.expectMode) {
    io_.mode = value;
    state_.expectMode = false;
    // Mode bits 0-1 zero: synchronous; bit 7 clear: two sync characters.
    if ((value & 0x03) == 0) state_.syncCharactersPending = (value & 0x80) ? 1 : 2;
    return;
  }
  if ((value & kUsartInternalReset) != 0) {
    io_.command = 0;
    state_.expectMode = true;
    return;
  }
  io_.command = value;
}

}  // namespace tavlo::host::devices
