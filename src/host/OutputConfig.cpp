/*
 * Turns output settings into an OutputConfig and lists what the host offers. Command-line options
 * and host settings both go through SetKey, which differs for them only in whether it may replace
 * a value and which origin it notes, so the command line wins in whichever order the two are
 * applied. ResolveDefaults must come after both, because it fills the outputs still unset and a
 * host setting would then find its place taken. The listing functions use the same port and
 * SoundFont searches as the defaults, so what they print matches what would be chosen.
 */
#include "host/OutputConfig.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>

#include "host/MidiInput.h"
#include "host/outputs/RtMidiOutput.h"
#include "host/outputs/SynthLibrary.h"

namespace tavlo::host {
namespace {

// The order is the preference: FirstFile takes the first path that exists.
constexpr const char* kGmSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};
constexpr const char* kGsSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GS.sf2",
    "/usr/share/soundfonts/FluidR3_GS.sf2",
};

// The error_code overload keeps a missing or unreadable directory from throwing; such a path just
// counts as no file. The result points into the table, so it needs no freeing.
const char* FirstFile(std::span<const char* const> paths) {
  std::error_code error;
  for (const char* path : paths)
    if (std::filesystem::is_regular_file(path, error)) return path;
  return nullptr;
}
// The longest gap that may be set: a minute.
constexpr int kMaximumGapMilliseconds = 60000;

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Sets one key; returns false when the key is not an output key.
bool SetKey(std::string_view key, std::string_view value, OutputConfig& config, bool overwrite,
            std::string& error) {
  // One of device and gap is set below, or the key is unknown. A bad value still returns true and
  // is told only through error, so callers must start with an empty error and look at it
  // afterwards.
  std::optional<outputs::OutputChoice>* device = nullptr;
  OutputOrigin* origin = nullptr;
  std::optional<int>* gap = nullptr;
  if (key == "mpu")
    device = &config.mpu, origin = &config.mpuOrigin;
  else if (key == "serial")
    device = &config.serial, origin = &config.serialOrigin;
  else if (key == "sb")
    device = &config.soundBlaster, origin = &config.soundBlasterOrigin;
  else if (key == "midi-in")
    device = &config.midiIn;
  else if (key == "module-in")
    device = &config.moduleIn;
  else if (key == "reset-gap")
    gap = &config.resetGapMilliseconds;
  else if (key == "sysex-gap")
    gap = &config.exclusiveGapMilliseconds;
  else
    return false;
  if (device != nullptr) {
    // Checked before parsing, so a host setting that the command line overrides is not reported
    // even if its value is bad. Among repeated host settings the first valid one stays.
    if (device->has_value() && !overwrite) return true;
    auto choice = outputs::OutputChoice::Parse(value, error);
    // Parse accepts the outputs' kinds too, so the two input keys need this narrower check. On a
    // failure the old value stays.
    if (choice && (device == &config.midiIn || device == &config.moduleIn) &&
        !MidiInput::IsInputChoice(*choice)) {
      error = "a MIDI input is alsa:NAME, jack:NAME, port:NAME or virtual[:NAME]";
      return true;
    }
    if (choice) {
      *device = std::move(*choice);
      // The two input keys keep no origin.
      if (origin != nullptr)
        *origin = overwrite ? OutputOrigin::CommandLine : OutputOrigin::HostSection;
    }
    return true;
  }
  if (gap->has_value() && !overwrite) return true;
  int milliseconds = -1;
  const auto [end, failure] =
      std::from_chars(value.data(), value.data() + value.size(), milliseconds);
  // The whole value must be a number: 250 is taken, while 250ms stops early at the m, an empty
  // value fails to parse, and -5 and 60001 are out of range.
  if (failure != std::errc() || end != value.data() + value.size() || milliseconds < 0 ||
      milliseconds > kMaximumGapMilliseconds) {
    error = std::string(key) + "=" + std::string(value) + ": milliseconds 0-60000 expected";
    return true;
  }
  *gap = milliseconds;
  return true;
}

}  // namespace

// A gap that was not set keeps the default of PacingGaps; a gap set to 0 replaces it.
outputs::PacingGaps OutputConfig::Gaps() const {
  outputs::PacingGaps gaps;
  if (resetGapMilliseconds) gaps.afterGsReset = std::chrono::milliseconds(*resetGapMilliseconds);
  if (exclusiveGapMilliseconds)
    gaps.afterExclusive = std::chrono::milliseconds(*exclusiveGapMilliseconds);
  return gaps;
}

bool SetOutputSetting(std::string_view key, std::string_view value, OutputConfig& config,
                      std::string& error) {
  error.clear();
  return SetKey(key, value, config, true, error);
}

// False means the argument is not an output option and leaves config alone, so the caller can try
// it elsewhere. True with a filled error means the key was known but its value was not usable.
bool TakeOutputOption(std::string_view argument, OutputConfig& config, std::string& error) {
  error.clear();
  if (!argument.starts_with("--")) return false;
  // Only the first equals sign splits, so --sb=synth:driver=alsa gives the key sb and the value
  // synth:driver=alsa.
  const auto equals = argument.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = argument.substr(2, equals - 2);
  if (!SetKey(key, argument.substr(equals + 1), config, true, error)) return false;
  if (!error.empty()) error = "--" + std::string(key) + ": " + error;
  return true;
}

void ApplyHostSettings(const std::vector<std::pair<std::string, std::string>>& settings,
                       OutputConfig& config, std::vector<std::string>& errors) {
  for (const auto& [key, value] : settings) {
    std::string error;
    // Keys are lowered here only, so MPU works in the host settings but not as --MPU.
    if (!SetKey(Lower(key), value, config, false, error)) {
      errors.push_back("[host] " + key + "=" + value + ": unknown setting");
      continue;
    }
    if (!error.empty()) errors.push_back("[host] " + error);
  }
}

std::vector<std::string> FindSoundFonts() {
  std::vector<std::string> soundFonts;
  if (const char* gm = FirstFile(kGmSoundFonts)) soundFonts.emplace_back(gm);
  if (const char* gs = FirstFile(kGsSoundFonts)) soundFonts.emplace_back(gs);
  return soundFonts;
}

bool IsHardwarePortName(std::string_view name) {
  // ALSA names end in "client:port"; clients below 128 belong to the kernel
  // (0 is the system, 14 "Midi Through"), the rest are programs.
  const auto space = name.rfind(' ');
  const auto colon = name.rfind(':');
  // The colon must follow the last space, or the length taken for the number below would wrap
  // around.
  if (space == std::string_view::npos || colon == std::string_view::npos || colon < space)
    return false;
  int client = -1;
  const std::string_view number = name.substr(space + 1, colon - space - 1);
  const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), client);
  if (failure != std::errc() || end != number.data() + number.size()) return false;
  if (name.find("Midi Through") != std::string_view::npos) return false;
  // A name ending in " 20:0" gives client 20 and is taken; one ending in " 128:0" belongs to a
  // program and is not.
  return client > 0 && client < 128 && client != 14;
}

std::optional<std::string> FirstHardwareMidiPort() {
  outputs::OutputStatus status = outputs::OutputStatus::Ok();
  // The status is not looked at: a listing that brings no names leads to no port, whatever the
  // reason.
  for (const auto& name : outputs::RtMidiOutput::PortNames(outputs::MidiApi::Alsa, status))
    if (IsHardwarePortName(name)) return name;
  return std::nullopt;
}

// Afterwards mpu, serial and soundBlaster all hold a choice and may be dereferenced. Choices
// already made, the origins and the two inputs stay as they are.
void ResolveDefaults(OutputConfig& config, DefaultOutputs defaults) {
  const outputs::OutputChoice none;
  if (defaults == DefaultOutputs::Absent) {
    if (!config.mpu) config.mpu = none;
    if (!config.serial) config.serial = none;
    if (!config.soundBlaster) config.soundBlaster = none;
    return;
  }
  if (!config.mpu) {
    config.mpu = none;
    if (auto port = FirstHardwareMidiPort()) {
      config.mpu->kind = outputs::OutputKind::Alsa;
      config.mpu->target = *port;
    }
  }
  // A serial device is not searched for, so serial output has to be asked for by name.
  if (!config.serial) config.serial = none;
  if (!config.soundBlaster) {
    config.soundBlaster = none;
    if (!FindSoundFonts().empty()) config.soundBlaster->kind = outputs::OutputKind::Synth;
  }
}

namespace {

void ListPorts(std::ostream& out, const char* title, outputs::MidiApi api, bool inputs) {
  out << title << "\n";
  outputs::OutputStatus status = outputs::OutputStatus::Ok();
  const auto names =
      inputs ? MidiInput::PortNames(api, status) : outputs::RtMidiOutput::PortNames(api, status);
  for (const auto& name : names) out << "  " << name << "\n";
  // A failed status adds its reason, which tells an API that could not be used from one that
  // simply has no ports.
  if (names.empty()) out << "  (none" << (status.IsOk() ? "" : ": " + status.Message()) << ")\n";
}

}  // namespace

void ListMidiOutputs(std::ostream& out) {
  ListPorts(out, "ALSA MIDI ports (alsa:NAME, port:NAME):", outputs::MidiApi::Alsa, false);
  ListPorts(out, "JACK MIDI ports (jack:NAME):", outputs::MidiApi::Jack, false);

  out << "SoundFonts (synth[:SOUNDFONT], wav:FILE[:SOUNDFONT]):\n";
  const auto soundFonts = FindSoundFonts();
  for (const auto& path : soundFonts) out << "  " << path << " (loaded by \"synth\")\n";
  if (soundFonts.empty()) out << "  (none)\n";

  out << "Audio drivers of the synthesizer (synth:driver=NAME[,device=DEVICE]):";
  const auto drivers = outputs::SynthLibrary::AudioDrivers();
  // The heading above ends without a newline, so the first driver follows a space and the later
  // ones a comma.
  for (size_t i = 0; i < drivers.size(); ++i) out << (i ? ", " : " ") << drivers[i];
  out << (drivers.empty() ? " (none)\n" : "\n");

  std::error_code error;
  out << "Serial devices (serial:DEVICE[@31250|@38400]):\n";
  std::vector<std::string> devices;
  // If /dev cannot be opened, the error_code makes this an empty range and the list says none.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("ttyS") || name.starts_with("ttyUSB") || name.starts_with("ttyACM"))
      devices.push_back(entry.path().string());
  }
  // Directory order is unspecified. The sort is by text, so ttyS10 comes before ttyS2.
  std::sort(devices.begin(), devices.end());
  for (const auto& device : devices) out << "  " << device << "\n";
  if (devices.empty()) out << "  (none)\n";
  out << "Also: none, log:FILE, virtual[:NAME].\n";
}

void ListOutputs(std::ostream& out) {
  ListMidiOutputs(out);
  // A fresh config, so the line shows what is chosen when nothing is set, not the settings of this
  // run.
  OutputConfig defaults;
  ResolveDefaults(defaults, DefaultOutputs::Installed);
  out << "Defaults: --mpu=" << defaults.mpu->Text() << " --serial=" << defaults.serial->Text()
      << " --sb=" << defaults.soundBlaster->Text() << "\n";

  ListPorts(out, "MIDI keyboards, ALSA (--midi-in=alsa:NAME, port:NAME):", outputs::MidiApi::Alsa,
            true);
  ListPorts(out, "MIDI keyboards, JACK (--midi-in=jack:NAME):", outputs::MidiApi::Jack, true);
  out << "Also: --midi-in=virtual[:NAME], a port of our own to connect a keyboard to.\n"
      << "The module's MIDI OUT (--module-in=PORT) is one of the same inputs.\n";
}

}  // namespace tavlo::host
