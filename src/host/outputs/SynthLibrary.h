#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// The built-in synthesizer, in a library of its own: FluidSynth and the
// sixty libraries it brings load only when an output asks for the
// synthesizer, not at every start of the editor or the player. The library
// is opened once, the first time, and stays for the process's lifetime (a
// SoundFont loader may outlive its output). An installed program takes the
// one installed beside it, a program of the build tree the build tree's.
class SynthLibrary {
 public:
  using MicrosecondClock = std::function<uint64_t()>;

  // As SynthOutput::Open and WavOutput::Open; nullptr with the reason when
  // the library cannot be opened either.
  static std::unique_ptr<MidiOutput> OpenSynth(const std::vector<std::string>& soundFonts,
                                               const std::string& driver, const std::string& device,
                                               OutputStatus& status, double gainDecibels = 0);
  static std::unique_ptr<MidiOutput> OpenWav(const std::string& path,
                                             const std::vector<std::string>& soundFonts,
                                             MicrosecondClock clock, OutputStatus& status,
                                             double gainDecibels = 0);
  // FluidSynth's audio drivers; none when the library cannot be opened.
  static std::vector<std::string> AudioDrivers();
  // Where the library is looked for, for the program at executable.
  static std::string PathFor(const std::string& executable);
};

}  // namespace tavlo::host::outputs
