#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/outputs/OutputChoice.h"
#include "host/outputs/PacedOutput.h"

namespace tavlo::host {

// Where a device's output was chosen, so that a message about it names the
// place the user can change it.
enum class OutputOrigin { Default, HostSection, CommandLine };

// Which host output each device model is wired to, and the pacing of the
// hardware outputs. Unset entries take the defaults.
struct OutputConfig {
  std::optional<outputs::OutputChoice> mpu;           // --mpu=, [host] mpu=
  std::optional<outputs::OutputChoice> serial;        // --serial=, [host] serial=
  std::optional<outputs::OutputChoice> soundBlaster;  // --sb=, [host] sb=
  std::optional<int> resetGapMilliseconds;            // --reset-gap=, [host] reset-gap=
  std::optional<int> exclusiveGapMilliseconds;        // --sysex-gap=, [host] sysex-gap=
  // Not an output: the MIDI keyboard that plays the current part.
  std::optional<outputs::OutputChoice> midiIn;  // --midi-in=, [host] midi-in=
  // Not an output: where the module's MIDI OUT comes in (its answers).
  std::optional<outputs::OutputChoice> moduleIn;  // --module-in=, [host] module-in=
  OutputOrigin mpuOrigin = OutputOrigin::Default;
  OutputOrigin serialOrigin = OutputOrigin::Default;
  OutputOrigin soundBlasterOrigin = OutputOrigin::Default;

  outputs::PacingGaps Gaps() const;
};

// Sets one output setting by its key ("mpu", "serial", "sb", "reset-gap",
// "sysex-gap", "midi-in", "module-in") as the command line gives it. Returns false for an unknown
// key; error says what is wrong with the value.
bool SetOutputSetting(std::string_view key, std::string_view value, OutputConfig& config,
                      std::string& error);

// Takes one command-line argument if it is an output option. Returns false
// when it is not one; true when it is (error then says what is wrong with it).
bool TakeOutputOption(std::string_view argument, OutputConfig& config, std::string& error);

// Takes the key=value lines of the [host] section of the configuration file
// (keys mpu, serial, sb, reset-gap, sysex-gap, midi-in, module-in) into what the command line
// left unset. Bad lines are skipped and described in errors.
void ApplyHostSettings(const std::vector<std::pair<std::string, std::string>>& settings,
                       OutputConfig& config, std::vector<std::string>& errors);

enum class DefaultOutputs {
  // The Sound Blaster model gets the embedded synthesizer when a SoundFont
  // is installed, the MPU board the first hardware MIDI port.
  Installed,
  // Every unset device is absent: headless runs give the same bytes on
  // every machine.
  Absent,
};

// Fills the unset devices.
void ResolveDefaults(OutputConfig& config, DefaultOutputs defaults);

// The installed SoundFonts the synthesizer loads when none is named, in
// loading order: a GM set, then the GS supplement (Debian's FluidR3_GS.sf2
// holds only the GS variation tones, so alone it would leave most programs
// silent). Empty when none is installed.
std::vector<std::string> FindSoundFonts();
// The first ALSA output port of a hardware client (not "Midi Through", not
// a program's virtual port), or nullopt.
std::optional<std::string> FirstHardwareMidiPort();
// True for an ALSA port name ("Client:Port 20:0") of a hardware client.
bool IsHardwarePortName(std::string_view name);

// The outputs there are: the MIDI ports, SoundFonts, audio drivers and
// serial devices, each under the output form that reaches it.
void ListMidiOutputs(std::ostream& out);
// What tavlo --list-outputs prints: the outputs, the devices' defaults and
// the MIDI inputs.
void ListOutputs(std::ostream& out);

}  // namespace tavlo::host
