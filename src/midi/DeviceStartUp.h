#pragma once

#include <cstdint>

#include "console/Console.h"
#include "midi/OutputPort.h"

namespace tavlo::midi {

enum class PlayerPresence { Absent, Resident };
// "/I3" skips the MPU-401 board.
enum class MpuProbe { Try, Skip };
// What DeviceStartUp chose.
enum class StartUpOutput { Player, MpuBoard, Serial, SoundBlaster, None };

// Chooses the one output of the run: the resident player, else the MPU-401
// board, the RS-232C port or the Sound Blaster MPU interface, in this order.
// Prints a NOT READY line for each device that fails (on stderr, too) and
// then pauses two seconds, so that the lines can be read before the main
// screen replaces them (a key ends the pause early). The player's detection
// (and its version word) is the caller's; with a player no port is touched.
StartUpOutput DeviceStartUp(console::Console& console, OutputPort& port, PlayerPresence player,
                            MpuProbe mpu);

// Polls of InitMpu's first wait (an absent board fails after 10001).
inline constexpr int kMpuReadyPolls = 10000;
// Polls of each later wait of InitMpu, which would otherwise never end on an
// interface that stops answering.
inline constexpr int kMpuAnswerPolls = 65536;

// MPU reset and UART mode on the port's DataPort/StatusPort. On a time-out
// sets OutputNotReady and returns false; success leaves the flag as it was.
bool InitMpu(OutputPort& port);
// Timer channel 2 and the 8251 set-up, then the self-test: 0 ok, FFFFh failed.
int InitSerial(OutputPort& port);
// Tries the candidate bases of the Sound Blaster; OutputNotReady is cleared
// only when a candidate answered and no InitMpu of the scan timed out.
void ScanSoundBlaster(OutputPort& port);

}  // namespace tavlo::midi
