/*
 * Fills in the single table through which a program that opens this library gets its synthesizer
 * outputs and the list of audio drivers.
 */
#include "host/synth/SynthEntry.h"

#include "host/synth/FluidRenderer.h"
#include "host/synth/SynthOutput.h"
#include "host/synth/WavOutput.h"

namespace tavlo::host::outputs {
namespace {

std::unique_ptr<MidiOutput> OpenSynth(const std::vector<std::string>& soundFonts,
                                      const std::string& driver, const std::string& device,
                                      OutputStatus& status, double gainDecibels) {
  return SynthOutput::Open(soundFonts, driver, device, status, gainDecibels);
}

std::unique_ptr<MidiOutput> OpenWav(const std::string& path,
                                    const std::vector<std::string>& soundFonts,
                                    SynthEntry::MicrosecondClock clock, OutputStatus& status,
                                    double gainDecibels) {
  // The data limit comes before the gain in the parameter list, so it has to be spelled out here
  // to pass a gain.
  return WavOutput::Open(path, soundFonts, std::move(clock), status, WavOutput::kDataLimit,
                         gainDecibels);
}

constexpr SynthEntry kEntry{SynthEntry::kVersion, &OpenSynth, &OpenWav,
                            &FluidRenderer::AudioDrivers};

}  // namespace
}  // namespace tavlo::host::outputs

// C linkage keeps the name unmangled, so a lookup by kSynthEntryName finds it. The table is
// static, and the caller must not free it.
extern "C" __attribute__((visibility("default"))) const tavlo::host::outputs::SynthEntry*
tavlo_synth_entry() {
  return &tavlo::host::outputs::kEntry;
}
