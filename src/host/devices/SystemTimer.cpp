/*
 * Keeps the divisor of counter 2 as the program writes it and works out the baud rate from it. A
 * control word has to come first, since it selects how the following counter writes are put
 * together.
 */
#include "host/devices/SystemTimer.h"

namespace tavlo::host::devices {

using namespace ports;

bool SystemTimer::Decodes(uint16_t port) const {
  return port == kSystemPort || port == kTimerCounter2 || port == kTimerControl;
}

uint8_t SystemTimer::In(uint16_t port) {
  if (port == kSystemPort)
    return clock_ == SystemClock::EightMegahertzFamily ? kEightMegahertzBit : 0x00;
  return 0x00;
}

void SystemTimer::Out(uint16_t port, uint8_t value) {
  if (port == kTimerControl) {
    // Bits 7-6 select the counter; only counter 2 is modelled.
    if ((value >> 6) != 2) return;
    io_.access = (value >> 4) & 0x03;
    io_.mode = (value >> 1) & 0x07;
    // A new control word restarts the low/high pair, so a pair left half written cannot swap the
    // bytes of the next.
    state_.highByteNext = false;
    return;
  }
  if (port != kTimerCounter2) return;
  switch (io_.access) {
    case 1:
      io_.divisor = value;
      break;
    case 2:
      io_.divisor = static_cast<uint16_t>(value << 8);
      break;
    case 3:
      // Each write replaces only its own half: 0Dh and then 00h give a divisor of 13.
      if (state_.highByteNext)
        io_.divisor = static_cast<uint16_t>((io_.divisor & 0x00FF) | (value << 8));
      else
        io_.divisor = static_cast<uint16_t>((io_.divisor & 0xFF00) | value);
      state_.highByteNext = !state_.highByteNext;
      break;
    default:
      break;
  }
}

int SystemTimer::TimerHertz() const {
  return clock_ == SystemClock::EightMegahertzFamily ? 1996800 : 2457600;
}

int SystemTimer::BaudRate() const {
  // A count of 0 stands for 65536 on the 8253.
  const int divisor = io_.divisor == 0 ? 65536 : io_.divisor;
  // On the 8 MHz family a divisor of 13 gives 1996800 / 13 / 16 = 9600.
  return TimerHertz() / divisor / 16;
}

}  // namespace tavlo::host::devices
