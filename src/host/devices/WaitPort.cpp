/*
 * Turns port writes into machine delays: at 585 ns each, the second write delays 1 us and carries
 * 170 ns over.
 */
#include "host/devices/WaitPort.h"

#include "host/Machine.h"

namespace tavlo::host::devices {

void WaitPort::Out(uint16_t, uint8_t) {
  pendingNanoseconds_ += kNanosecondsPerWrite;
  if (pendingNanoseconds_ < 1000) return;
  machine_.DelayMicroseconds(pendingNanoseconds_ / 1000);
  pendingNanoseconds_ %= 1000;
}

}  // namespace tavlo::host::devices
