#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// What the built-in synthesizer's library gives the program that opens it:
// one table, returned by the C function kSynthEntryName. A program takes
// only a table of its own version: the library and the program are built
// together, and an older library left installed must not be called.
struct SynthEntry {
  static constexpr int kVersion = 2;
  using MicrosecondClock = std::function<uint64_t()>;

  int version;
  std::unique_ptr<MidiOutput> (*openSynth)(const std::vector<std::string>& soundFonts,
                                           const std::string& driver, const std::string& device,
                                           OutputStatus& status, double gainDecibels);
  std::unique_ptr<MidiOutput> (*openWav)(const std::string& path,
                                         const std::vector<std::string>& soundFonts,
                                         MicrosecondClock clock, OutputStatus& status,
                                         double gainDecibels);
  std::vector<std::string> (*audioDrivers)();
};

constexpr const char* kSynthEntryName = "tavlo_synth_entry";

}  // namespace tavlo::host::outputs
