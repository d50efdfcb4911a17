#include "host/outputs/OutputFactory.h"

#include "host/outputs/LogOutput.h"
#include "host/outputs/RtMidiOutput.h"
#include "host/outputs/SerialOutput.h"
#include "host/outputs/SynthOutput.h"
#include "host/outputs/WavOutput.h"

namespace tavlo::host::outputs {
namespace {

std::unique_ptr<MidiOutput> OpenMidiOutput(const OutputChoice& choice,
                                           const OutputEnvironment& environment,
                                           OutputStatus& status) {
  const std::vector<std::string> soundFont = choice.soundFont.empty()
                                                 ? environment.defaultSoundFonts
                                                 : std::vector<std::string>{choice.soundFont};
  switch (choice.kind) {
    case OutputKind::Synth:
      return SynthOutput::Open(soundFont, status);
    case OutputKind::Wav:
      return WavOutput::Open(choice.target, soundFont, environment.microseconds, status);
    case OutputKind::Alsa:
      return RtMidiOutput::OpenPort(MidiApi::Alsa, choice.target, status);
    case OutputKind::Jack:
      return RtMidiOutput::OpenPort(MidiApi::Jack, choice.target, status);
    case OutputKind::Port:
      return RtMidiOutput::OpenPort(MidiApi::Default, choice.target, status);
    case OutputKind::Virtual:
      return RtMidiOutput::OpenVirtual(choice.target, status);
    case OutputKind::Serial:
      return SerialOutput::Open(choice.target, choice.baud, status);
    case OutputKind::None:
    case OutputKind::Log:
      break;
  }
  status = OutputStatus::Ok();
  return nullptr;
}

}  // namespace

std::unique_ptr<ByteSink> OpenOutput(const OutputChoice& choice,
                                     const OutputEnvironment& environment, OutputStatus& status) {
  status = OutputStatus::Ok();
  if (choice.kind == OutputKind::None) return nullptr;
  if (choice.kind == OutputKind::Log)
    return LogOutput::Open(choice.target, status, environment.report);
  auto output = OpenMidiOutput(choice, environment, status);
  if (!output) return nullptr;
  if (choice.Paced()) {
    auto clock = environment.programDelay
                     ? std::unique_ptr<PacingClock>(
                           std::make_unique<ProgramPacingClock>(environment.programDelay))
                     : std::make_unique<SleepingPacingClock>();
    output = std::make_unique<PacedOutput>(std::move(output), environment.gaps, std::move(clock));
  }
  return std::make_unique<AssembledOutput>(std::move(output), environment.report);
}

}  // namespace tavlo::host::outputs
