#pragma once

#include <memory>
#include <string>

#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// Raw MIDI bytes on a serial device (a MIDI interface on a serial port), in
// raw mode, 8 data bits, no parity, 1 stop bit. Rates the termios table
// lacks (31250, the MIDI rate) are set through termios2.
class SerialOutput final : public MidiOutput {
 public:
  static constexpr int kMidiBaud = 31250;
  // A device that takes no byte for this long is reported as failing.
  static constexpr int kWriteTimeoutMilliseconds = 1000;

  static std::unique_ptr<SerialOutput> Open(const std::string& device, int baud,
                                            OutputStatus& status);
  ~SerialOutput() override;
  SerialOutput(const SerialOutput&) = delete;
  SerialOutput& operator=(const SerialOutput&) = delete;

  OutputStatus Send(std::span<const uint8_t> message) override;

 private:
  SerialOutput(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}

  int fd_;
  std::string device_;
};

// Sets any rate with termios2 and BOTHER; false with the reason in error.
bool SetCustomBaud(int fd, int baud, std::string& error);

}  // namespace tavlo::host::outputs
