/*
 * Serves the two ports from a queue of bytes waiting to be read and a mode flag. A command written
 * to the status port may change the mode and queues an acknowledge, which the program then fetches
 * through the data port. Data bytes reach the output only once the UART command has been taken.
 */
#include "host/devices/Mpu401.h"

namespace tavlo::host::devices {

using namespace ports;

Mpu401::Mpu401(uint16_t dataPort, uint16_t statusPort, std::unique_ptr<outputs::ByteSink> output,
               Mpu401Faults faults)
    : io_{dataPort, statusPort}, output_(std::move(output)), faults_(faults) {}

bool Mpu401::Decodes(uint16_t port) const { return port == io_.dataPort || port == io_.statusPort; }

uint8_t Mpu401::In(uint16_t port) { return port == io_.statusPort ? ReadStatus() : ReadData(); }

void Mpu401::Out(uint16_t port, uint8_t value) {
  if (port == io_.statusPort) {
    WriteCommand(value);
    return;
  }
  if (state_.uartMode && output_) output_->Receive(value);
}

uint8_t Mpu401::ReadStatus() {
  // The flag is inverted: it is set while there is nothing to read.
  uint8_t status = state_.input.empty() ? kMpuNoInput : 0;
  if (faults_.busyPolls > 0) {
    --faults_.busyPolls;
    status |= kMpuBusy;
  }
  return status;
}

uint8_t Mpu401::ReadData() {
  if (state_.input.empty()) return 0xFF;
  const uint8_t byte = state_.input.front();
  state_.input.pop_front();
  return byte;
}

void Mpu401::WriteCommand(uint8_t command) {
  if (command == kMpuReset) {
    state_.uartMode = false;
    // Unread bytes are dropped before the answer is queued, so the first byte read after a reset
    // is its acknowledge.
    state_.input.clear();
    Answer(kMpuAcknowledge);
    return;
  }
  // In UART mode the interface knows no command but the reset.
  if (state_.uartMode) return;
  if (command == kMpuEnterUart) state_.uartMode = true;
  Answer(kMpuAcknowledge);
}

void Mpu401::Answer(uint8_t byte) {
  if (!faults_.neverAcknowledges) state_.input.push_back(byte);
}

}  // namespace tavlo::host::devices
