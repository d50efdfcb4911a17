#pragma once

#include <array>
#include <cstdint>

// The I/O ports of the PC-9801 and its MIDI interfaces, and the bits the
// program reads and writes there: one list for the device models and for
// the start-up and output code that talks to them.
namespace tavlo::host::ports {

// MPU-401 compatible board: data, and status (read) or command (write).
inline constexpr uint16_t kMpuData = 0xE0D0;
inline constexpr uint16_t kMpuStatus = 0xE0D2;
enum MpuStatusBit : uint8_t {
  kMpuBusy = 0x40,     // DRR: no command or data byte is taken now
  kMpuNoInput = 0x80,  // DSR: no received byte waiting
};
enum MpuCommand : uint8_t { kMpuEnterUart = 0x3F, kMpuReset = 0xFF };
inline constexpr uint8_t kMpuAcknowledge = 0xFE;

// 8251 USART of the built-in RS-232C port: data, and command or status.
inline constexpr uint16_t kUsartData = 0x30;
inline constexpr uint16_t kUsartCommand = 0x32;
enum UsartStatusBit : uint8_t {
  kUsartTxReady = 0x01,
  kUsartRxReady = 0x02,
  kUsartTxEmpty = 0x04,
  kUsartSyncDetect = 0x40,  // sync or break detect
};
enum UsartCommandBit : uint8_t {
  kUsartTransmitEnable = 0x01,
  kUsartReceiveEnable = 0x04,
  kUsartErrorReset = 0x10,
  kUsartRequestToSend = 0x20,
  kUsartInternalReset = 0x40,
};

// System port: bit 5 set on the 8 MHz family of system clocks.
inline constexpr uint16_t kSystemPort = 0x42;
inline constexpr uint8_t kEightMegahertzBit = 0x20;
// Counter 2 of the 8253 interval timer, which clocks the USART.
inline constexpr uint16_t kTimerCounter2 = 0x75;
inline constexpr uint16_t kTimerControl = 0x77;

// Each write to this port takes about 0.6 us.
inline constexpr uint16_t kWaitPort = 0x5F;

// Sound Blaster 16 for the PC-98: the card answers at one of these bases,
// its MPU-401 interface at base + 6000h (data) and base + 6100h (status).
inline constexpr std::array<uint16_t, 7> kSoundBlasterBases{0x20D2, 0x20D4, 0x20D6, 0x20D8,
                                                            0x20DA, 0x20DC, 0x20DE};
inline constexpr uint16_t kSoundBlasterMpuData = 0x6000;
inline constexpr uint16_t kSoundBlasterMpuStatus = 0x6100;

}  // namespace tavlo::host::ports
