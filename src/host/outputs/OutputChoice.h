#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlo::host::outputs {

enum class OutputKind { None, Log, Synth, Wav, Alsa, Jack, Port, Virtual, Serial };

// The output forms as both programs' help texts list them.
inline constexpr std::string_view kOutputFormsHelp =
    "OUTPUT: none | log:FILE | synth[:SOUNDFONT][:gain=DB][:driver=NAME[,device=DEVICE]] |\n"
    "        wav:FILE[:SOUNDFONT][:gain=DB] | alsa:NAME | jack:NAME | port:NAME |\n"
    "        virtual[:NAME] | serial:DEVICE[@BAUD]\n";

// One host output as the user names it:
//   none | log:FILE | synth[:SOUNDFONT][:gain=DB][:driver=NAME[,device=DEVICE]] |
//   wav:FILE[:SOUNDFONT][:gain=DB] | alsa:NAME |
//   jack:NAME | port:NAME | virtual[:NAME] | serial:DEVICE[@BAUD]
struct OutputChoice {
  static constexpr const char* kDefaultVirtualName = "TAVLO";
  // The synthesizer's gain= range, in decibels.
  static constexpr double kMinimumGainDecibels = -40;
  static constexpr double kMaximumGainDecibels = 12;

  OutputKind kind = OutputKind::None;
  std::string target;       // file, port name part, virtual port name or device
  std::string soundFont;    // synth and wav; empty: the installed ones
  std::string audioDriver;  // synth: FluidSynth's audio driver; empty: its default
  std::string audioDevice;  // synth: the driver's device; empty: its default
  double gainDecibels = 0;  // synth and wav: from the synthesizer's own level
  int baud = 31250;         // serial

  // Parses the text; nullopt with the reason in error.
  static std::optional<OutputChoice> Parse(std::string_view text, std::string& error);
  // The text that Parse reads back into this choice.
  std::string Text() const;
  // Where the sound goes, for the window's title: "JACK midi-monitor".
  std::string Description() const;
  // Outputs to hardware (and virtual ports, read by programs that pass the
  // messages on to it) go through the paced queue.
  bool Paced() const;
};

}  // namespace tavlo::host::outputs
