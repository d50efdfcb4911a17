#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Machine.h"
#include "host/Pc98Ports.h"
#include "host/PortBus.h"

namespace tavlo::midi {

// The output device state of the start-up and the per-byte write that the
// send path uses when no resident player takes the bytes.
class OutputPort {
 public:
  // Refused offers of one byte before WriteByte gives up. Device models and
  // the host outputs behind them never block, so a working interface takes
  // a byte within a few polls; counting polls rather than time keeps
  // headless runs deterministic.
  static constexpr int kWriteRefusalLimit = 100000;

  explicit OutputPort(host::Machine& machine) : machine_(machine) {}

  uint16_t DataPort = host::ports::kMpuData;
  uint16_t StatusPort = host::ports::kMpuStatus;  // the USART's command port for serial
  bool OutputNotReady = false;

  // MPU-401: a waiting input byte (status bit 7 clear), or -1.
  int ReadMpuByte();
  // 0 written, -1 busy.
  int WriteMpuByte(uint8_t value);
  int WriteSerialByte(uint8_t value);
  // Offers one byte until the device takes it; gives up (and marks the
  // output not ready) when a dead interface refuses it for too long, so a
  // send never hangs the editor.
  void WriteByte(uint8_t value);

  host::Machine& Machine() { return machine_; }

 private:
  host::Machine& machine_;
};

}  // namespace tavlo::midi
