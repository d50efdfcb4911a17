#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/outputs/MidiOutput.h"
#include "host/outputs/OutputChoice.h"

namespace tavlo::player {

using Clock = std::chrono::steady_clock;

// Where one port's messages go: any host output, taking each message with
// the time it was meant for. JACK and the built-in synthesizer place it at
// that time's frame; the other outputs send it as it comes, which is at
// that time.
class PortOutput {
 public:
  virtual ~PortOutput() = default;
  virtual host::outputs::OutputStatus Send(std::span<const uint8_t> message,
                                           Clock::time_point meant) = 0;
  // Sends what is still pending and closes the output.
  virtual void Finish() {}
};

// Opens the output a choice names for a port ("A" or "B"); nullptr with an
// ok status for none, with the reason when it cannot be opened.
std::unique_ptr<PortOutput> OpenPortOutput(const host::outputs::OutputChoice& choice,
                                           const std::string& portName,
                                           host::outputs::OutputStatus& status);

// The output a port plays to when the command line names none: the first
// hardware MIDI port, else the embedded synthesizer when a SoundFont is
// installed, else none.
host::outputs::OutputChoice DefaultPortAChoice();

}  // namespace tavlo::player
