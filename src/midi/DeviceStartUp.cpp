#include "midi/DeviceStartUp.h"

#include <iostream>

#include "host/Pc98Ports.h"
#include "host/PortBus.h"

namespace tavlo::midi {
namespace {

using namespace host::ports;

// Counter 2, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t kTimerCounter2SquareWave = 0xB6;
// Asynchronous, x16 clock, 8 data bits, no parity, 1 stop bit.
constexpr uint8_t kUsartMode = 0x4E;
constexpr uint8_t kUsartRunCommand =
    kUsartTransmitEnable | kUsartReceiveEnable | kUsartErrorReset | kUsartRequestToSend;
constexpr uint8_t kMidiStop = 0xFC;
// The self-test wants the transmitter ready and empty, nothing received and
// no sync or break.
constexpr uint8_t kUsartTestMask = kUsartTxReady | kUsartRxReady | kUsartTxEmpty | kUsartSyncDetect;
constexpr uint8_t kUsartTestExpected = kUsartTxReady | kUsartTxEmpty;
static_assert(kUsartRunCommand == 0x35 && kUsartTestMask == 0x47 && kUsartTestExpected == 0x05);

bool Failed(OutputPort& port) {
  port.OutputNotReady = true;
  return false;
}

// A NOT READY line on the start-up screen, and on stderr, where it can be
// read again after the screen has gone.
void NotReady(console::Console& console, const char* line) {
  console.Print(line);
  console.NewLine();
  std::cerr << "tavlo: " << line << std::endl;
}

// The start-up screen is cleared right after the devices; a NOT READY line
// stays long enough to be read (a key ends the pause early).
constexpr double kNotReadyPauseSeconds = 2;

}  // namespace

bool InitMpu(OutputPort& port) {
  host::PortBus& ports = port.Machine().Ports();
  const uint16_t data = port.DataPort;
  const uint16_t status = port.StatusPort;
  const auto statusBit = [&](uint8_t bit) { return (ports.In(status) & bit) != 0; };

  for (int polls = 0; statusBit(kMpuBusy);) {
    ++polls;
    ports.In(data);
    if (polls > kMpuReadyPolls) return Failed(port);
  }
  ports.Out(status, kMpuReset);
  int polls = 0;
  while (!statusBit(kMpuNoInput)) {
    ports.In(data);  // the reset's acknowledgement and any pending input
    if (++polls > kMpuAnswerPolls) return Failed(port);
  }
  for (polls = 0; statusBit(kMpuBusy);)
    if (++polls > kMpuAnswerPolls) return Failed(port);
  ports.Out(status, kMpuEnterUart);
  for (polls = 0;;) {
    while (statusBit(kMpuNoInput))
      if (++polls > kMpuAnswerPolls) return Failed(port);
    if (ports.In(data) == kMpuAcknowledge) break;
    if (++polls > kMpuAnswerPolls) return Failed(port);
  }
  for (polls = 0; !statusBit(kMpuNoInput);) {
    ports.In(data);
    if (++polls > kMpuAnswerPolls) return Failed(port);
  }
  return true;
}

int InitSerial(OutputPort& port) {
  host::Machine& machine = port.Machine();
  host::PortBus& ports = machine.Ports();

  ports.Out(kTimerControl, kTimerCounter2SquareWave);
  const uint8_t divisor = (ports.In(kSystemPort) & kEightMegahertzBit) != 0 ? 4 : 5;
  ports.Out(kTimerCounter2, divisor);
  machine.IoWait();
  ports.Out(kTimerCounter2, 0x00);

  for (const uint8_t command :
       {uint8_t{0x00}, uint8_t{0x00}, uint8_t{0x00}, uint8_t{kUsartInternalReset}, kUsartMode}) {
    ports.Out(kUsartCommand, command);
    machine.IoWait();
  }
  ports.Out(kUsartCommand, kUsartRunCommand);
  for (int i = 0; i < 3; ++i) machine.IoWait();

  ports.Out(kUsartData, kMidiStop);
  for (int i = 0; i < 6; ++i) machine.IoWait();
  ports.In(kUsartData);
  ports.In(kUsartData);
  const uint8_t status = ports.In(kUsartCommand);
  if (status == 0xFF || (status & kUsartTestMask) != kUsartTestExpected) return 0xFFFF;
  return 0;
}

void ScanSoundBlaster(OutputPort& port) {
  host::PortBus& ports = port.Machine().Ports();
  bool answered = false;
  bool timedOut = false;
  for (const uint16_t base : kSoundBlasterBases) {
    if (ports.In(base) == 0xFF) continue;
    answered = true;
    port.DataPort = static_cast<uint16_t>(base + kSoundBlasterMpuData);
    port.StatusPort = static_cast<uint16_t>(base + kSoundBlasterMpuStatus);
    if (!InitMpu(port)) timedOut = true;
  }
  port.OutputNotReady = !answered || timedOut;
}

StartUpOutput DeviceStartUp(console::Console& console, OutputPort& port, PlayerPresence player,
                            MpuProbe mpu) {
  if (player == PlayerPresence::Resident) {
    port.OutputNotReady = false;
    port.StatusPort = 0;
    return StartUpOutput::Player;
  }
  if (mpu == MpuProbe::Try) {
    port.DataPort = kMpuData;
    port.StatusPort = kMpuStatus;
    if (InitMpu(port)) return StartUpOutput::MpuBoard;
    console.Beep();
    NotReady(console, "<< MPU NOT READY >>");
  }
  const bool mpuFailed = mpu == MpuProbe::Try;
  port.OutputNotReady = InitSerial(port) != 0;
  if (!port.OutputNotReady) {
    port.DataPort = kUsartData;
    port.StatusPort = kUsartCommand;
    if (mpuFailed) console.Sleep(kNotReadyPauseSeconds);
    return StartUpOutput::Serial;
  }
  NotReady(console, "<< RS232C NOT READY >>");
  ScanSoundBlaster(port);
  if (!port.OutputNotReady) {
    console.Sleep(kNotReadyPauseSeconds);
    return StartUpOutput::SoundBlaster;
  }
  NotReady(console, "<< Sound Blaster NOT READY >>");
  console.Sleep(kNotReadyPauseSeconds);
  return StartUpOutput::None;
}

}  // namespace tavlo::midi
