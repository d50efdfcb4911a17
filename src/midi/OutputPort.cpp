/*
 * Polls a MIDI interface through a status port and a data port: WriteByte repeats single,
 * non-waiting attempts until the device takes the byte or the refusal limit is reached.
 */
#include "midi/OutputPort.h"

namespace tavlo::midi {

using namespace host::ports;

int OutputPort::ReadMpuByte() {
  host::PortBus& ports = machine_.Ports();
  if ((ports.In(StatusPort) & kMpuNoInput) != 0) return -1;
  return ports.In(DataPort);
}

int OutputPort::WriteMpuByte(uint8_t value) {
  host::PortBus& ports = machine_.Ports();
  if ((ports.In(StatusPort) & kMpuBusy) != 0) return -1;
  ports.Out(DataPort, value);
  return 0;
}

int OutputPort::WriteSerialByte(uint8_t value) {
  host::PortBus& ports = machine_.Ports();
  if ((ports.In(StatusPort) & kUsartTxReady) == 0) return -1;
  ports.Out(DataPort, value);
  return 0;
}

// The status port number alone chooses between serial and MPU handling. Once OutputNotReady is
// set, later calls return without polling.
void OutputPort::WriteByte(uint8_t value) {
  if (OutputNotReady) return;
  for (int refusals = 0; refusals < kWriteRefusalLimit; ++refusals) {
    if (StatusPort == kUsartCommand) {
      if (WriteSerialByte(value) == 0) return;
    } else {
      ReadMpuByte();  // a waiting input byte is thrown away
      if (WriteMpuByte(value) == 0) return;
    }
  }
  OutputNotReady = true;
}

}  // namespace tavlo::midi
