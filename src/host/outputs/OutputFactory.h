#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/outputs/AssembledOutput.h"
#include "host/outputs/ByteSink.h"
#include "host/outputs/OutputChoice.h"
#include "host/outputs/OutputState.h"
#include "host/outputs/PacedOutput.h"

namespace tavlo::host::outputs {

// What opening an output needs from the program around it.
struct OutputEnvironment {
  std::function<uint64_t()> microseconds;  // the program's clock, for WAV files
  // Set when the program's time is virtual (headless): hardware outputs
  // then pace on it, the program waiting out each gap.
  std::function<void(std::chrono::microseconds)> programDelay;
  PacingGaps gaps;
  std::vector<std::string> defaultSoundFonts;  // for synth and wav without one
  AssembledOutput::Reporter report;            // failures while sending
  std::shared_ptr<OutputState> state;          // what the title shows; may be empty
  // Where the built-in synthesizer's answers to data requests go (as a
  // module's MIDI OUT would bring them); without it, it answers nothing.
  std::function<void(std::span<const uint8_t>)> answer;
};

// Opens the MIDI output a choice names, unpaced; nullptr (with an ok status)
// for none and log, which are no MIDI outputs.
std::unique_ptr<MidiOutput> OpenMidiOutput(const OutputChoice& choice,
                                           const OutputEnvironment& environment,
                                           OutputStatus& status);

// Opens the output a device model transmits to. "none" gives a null sink
// with an ok status; a failure gives a null sink and the reason.
std::unique_ptr<ByteSink> OpenOutput(const OutputChoice& choice,
                                     const OutputEnvironment& environment, OutputStatus& status);

}  // namespace tavlo::host::outputs
