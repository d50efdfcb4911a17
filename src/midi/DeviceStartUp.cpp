#include "midi/DeviceStartUp.h"

#include <array>

#include "host/PortBus.h"

namespace tavlo::midi {
namespace {

constexpr uint16_t kMpuDataPort = 0xE0D0;
constexpr uint16_t kMpuStatusPort = 0xE0D2;
constexpr uint16_t kUsartDataPort = 0x30;
constexpr uint16_t kUsartCommandPort = 0x32;
constexpr uint16_t kSystemPort = 0x42;
constexpr uint16_t kTimerCounter2Port = 0x75;
constexpr uint16_t kTimerControlPort = 0x77;
constexpr std::array<uint16_t, 7> kSoundBlasterBases{0x20D2, 0x20D4, 0x20D6, 0x20D8,
                                                     0x20DA, 0x20DC, 0x20DE};
constexpr uint16_t kSoundBlasterDataOffset = 0x6000;
constexpr uint16_t kSoundBlasterStatusOffset = 0x6100;

enum MpuStatus : uint8_t { kMpuBusy = 0x40, kMpuNoInput = 0x80 };
enum MpuCommand : uint8_t { kMpuEnterUart = 0x3F, kMpuReset = 0xFF };
constexpr uint8_t kMpuAcknowledge = 0xFE;

// Counter 2, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t kTimerCounter2SquareWave = 0xB6;
constexpr uint8_t kEightMegahertzClock = 0x20;
// Asynchronous, x16 clock, 8 data bits, no parity, 1 stop bit.
constexpr uint8_t kUsartMode = 0x4E;
// Transmit and receive enable, error reset, RTS.
constexpr uint8_t kUsartCommand = 0x35;
constexpr uint8_t kUsartInternalReset = 0x40;
constexpr uint8_t kMidiStop = 0xFC;
// TxRDY, RxRDY, TxEMPTY and sync/break detect; the test wants TxRDY and TxEMPTY.
constexpr uint8_t kUsartTestMask = 0x47;
constexpr uint8_t kUsartTestExpected = 0x05;

bool Failed(OutputPort& port) {
  port.OutputNotReady = true;
  return false;
}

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

  ports.Out(kTimerControlPort, kTimerCounter2SquareWave);
  const uint8_t divisor = (ports.In(kSystemPort) & kEightMegahertzClock) != 0 ? 4 : 5;
  ports.Out(kTimerCounter2Port, divisor);
  machine.IoWait();
  ports.Out(kTimerCounter2Port, 0x00);

  for (const uint8_t command :
       {uint8_t{0x00}, uint8_t{0x00}, uint8_t{0x00}, kUsartInternalReset, kUsartMode}) {
    ports.Out(kUsartCommandPort, command);
    machine.IoWait();
  }
  ports.Out(kUsartCommandPort, kUsartCommand);
  for (int i = 0; i < 3; ++i) machine.IoWait();

  ports.Out(kUsartDataPort, kMidiStop);
  for (int i = 0; i < 6; ++i) machine.IoWait();
  ports.In(kUsartDataPort);
  ports.In(kUsartDataPort);
  const uint8_t status = ports.In(kUsartCommandPort);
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
    port.DataPort = static_cast<uint16_t>(base + kSoundBlasterDataOffset);
    port.StatusPort = static_cast<uint16_t>(base + kSoundBlasterStatusOffset);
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
    port.DataPort = kMpuDataPort;
    port.StatusPort = kMpuStatusPort;
    if (InitMpu(port)) return StartUpOutput::MpuBoard;
    console.Beep();
    console.Print("<< MPU NOT READY >>");
    console.NewLine();
  }
  port.OutputNotReady = InitSerial(port) != 0;
  if (!port.OutputNotReady) {
    port.DataPort = kUsartDataPort;
    port.StatusPort = kUsartCommandPort;
    return StartUpOutput::Serial;
  }
  console.Print("<< RS232C NOT READY >>");
  console.NewLine();
  ScanSoundBlaster(port);
  if (!port.OutputNotReady) return StartUpOutput::SoundBlaster;
  console.Print("<< Sound Blaster NOT READY >>");
  console.NewLine();
  console.Sleep(2);
  return StartUpOutput::None;
}

}  // namespace tavlo::midi
