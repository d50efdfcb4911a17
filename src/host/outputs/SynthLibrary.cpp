/*
 * Loads the built-in synthesizer's library at the first request and forwards requests through the
 * table of functions it hands out. Opening an output or listing the drivers asks for that table
 * first. The outcome of the first attempt, table or failure text, is kept in statics, so a later
 * call neither opens the library again nor retries after a failure. Callers get a null output with
 * the reason in status, or an empty list of drivers.
 */
#include "host/outputs/SynthLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "host/synth/SynthEntry.h"

namespace tavlo::host::outputs {
namespace {

// A path that cannot be resolved comes back empty, which PathFor takes as no build tree.
std::string RealPath(const char* path) {
  char resolved[PATH_MAX];
  return ::realpath(path, resolved) ? resolved : "";
}

// The table of the library, or nullptr and why not.
const SynthEntry* Entry(std::string& error) {
  static std::string failure;
  // C++ runs this initializer once even when several threads get here together; the others wait
  // and then find failure already written.
  static const SynthEntry* const entry = []() -> const SynthEntry* {
    const std::string path = SynthLibrary::PathFor(RealPath("/proc/self/exe"));
    // Never closed: threads of the library may outlive its outputs.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = ::dlerror();
      failure = "the built-in synthesizer is not installed (" + std::string(why ? why : path) + ")";
      return nullptr;
    }
    using EntryFunction = const SynthEntry* (*)();
    const auto function = reinterpret_cast<EntryFunction>(::dlsym(library, kSynthEntryName));
    const SynthEntry* table = function ? function() : nullptr;
    // The version is compared before another field is used, since a table of another version may
    // be laid out differently. A library without the entry function ends here too.
    if (!table || table->version != SynthEntry::kVersion) {
      failure = "the built-in synthesizer's library " + path + " is not of this program's version";
      return nullptr;
    }
    return table;
  }();
  error = failure;
  return entry;
}

// The table, or nullptr with the reason put in status.
const SynthEntry* EntryFor(OutputStatus& status) {
  std::string error;
  const SynthEntry* entry = Entry(error);
  if (!entry) status = OutputStatus::Failure(error);
  return entry;
}

}  // namespace

std::string SynthLibrary::PathFor(const std::string& executable) {
  const std::string folder = executable.substr(0, executable.rfind('/') + 1);
  const std::string build = RealPath(TAVLO_BUILD_DIR);
  // The slash keeps sibling folders out: with the build tree at /a/build, /a/build/bin/x matches
  // and /a/build2/x does not.
  if (!build.empty() && executable.starts_with(build + "/")) return TAVLO_SYNTH_BUILD_PATH;
  return folder + TAVLO_SYNTH_FROM_BINDIR;
}

std::unique_ptr<MidiOutput> SynthLibrary::OpenSynth(const std::vector<std::string>& soundFonts,
                                                    const std::string& driver,
                                                    const std::string& device, OutputStatus& status,
                                                    double gainDecibels) {
  const SynthEntry* entry = EntryFor(status);
  return entry ? entry->openSynth(soundFonts, driver, device, status, gainDecibels) : nullptr;
}

std::unique_ptr<MidiOutput> SynthLibrary::OpenWav(const std::string& path,
                                                  const std::vector<std::string>& soundFonts,
                                                  MicrosecondClock clock, OutputStatus& status,
                                                  double gainDecibels) {
  const SynthEntry* entry = EntryFor(status);
  return entry ? entry->openWav(path, soundFonts, std::move(clock), status, gainDecibels) : nullptr;
}

std::vector<std::string> SynthLibrary::AudioDrivers() {
  std::string error;
  const SynthEntry* entry = Entry(error);
  return entry ? entry->audioDrivers() : std::vector<std::string>{};
}

}  // namespace tavlo::host::outputs
