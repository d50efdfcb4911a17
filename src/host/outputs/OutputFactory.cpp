#include "host/outputs/OutputFactory.h"

#include "host/outputs/LogOutput.h"
#include "host/outputs/RtMidiOutput.h"
#include "host/outputs/SerialOutput.h"
#include "host/outputs/SynthOutput.h"
#include "host/outputs/WavOutput.h"

namespace tavlo::host::outputs {
namespace {

std::unique_ptr<MidiOutput> OpenMidiOutput(const OutputSpec& spec,
                                           const OutputEnvironment& environment,
                                           OutputStatus& status) {
  const std::vector<std::string> soundFont = spec.soundFont.empty()
                                                 ? environment.defaultSoundFonts
                                                 : std::vector<std::string>{spec.soundFont};
  switch (spec.kind) {
    case OutputKind::Synth:
      return SynthOutput::Open(soundFont, status);
    case OutputKind::Wav:
      return WavOutput::Open(spec.target, soundFont, environment.microseconds, status);
    case OutputKind::Alsa:
      return RtMidiOutput::OpenPort(MidiApi::Alsa, spec.target, status);
    case OutputKind::Jack:
      return RtMidiOutput::OpenPort(MidiApi::Jack, spec.target, status);
    case OutputKind::Port:
      return RtMidiOutput::OpenPort(MidiApi::Default, spec.target, status);
    case OutputKind::Virtual:
      return RtMidiOutput::OpenVirtual(spec.target, status);
    case OutputKind::Serial:
      return SerialOutput::Open(spec.target, spec.baud, status);
    case OutputKind::None:
    case OutputKind::Log:
      break;
  }
  status = OutputStatus::Ok();
  return nullptr;
}

}  // namespace

std::unique_ptr<ByteSink> OpenOutput(const OutputSpec& spec, const OutputEnvironment& environment,
                                     OutputStatus& status) {
  status = OutputStatus::Ok();
  if (spec.kind == OutputKind::None) return nullptr;
  if (spec.kind == OutputKind::Log) return LogOutput::Open(spec.target, status);
  auto output = OpenMidiOutput(spec, environment, status);
  if (!output) return nullptr;
  if (spec.Paced()) output = std::make_unique<PacedOutput>(std::move(output), environment.gaps);
  return std::make_unique<AssembledOutput>(std::move(output), environment.report);
}

}  // namespace tavlo::host::outputs
