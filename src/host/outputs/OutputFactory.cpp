/*
 * Opens the output an OutputChoice names and builds the chain of wrappers around it, each owning
 * the next. Bytes enter an AssembledOutput, which passes messages on, through a PacedOutput where
 * the choice is paced, to what OpenMidiOutput returned: a port or synthesizer, often inside a
 * wrapper that reconnects it, answers data requests or watches for its first reader. A log skips
 * the chain, being a byte sink itself. Openers return null on failure and leave the reason in
 * status.
 */
#include "host/outputs/OutputFactory.h"

#include <regex>

#include "host/outputs/AnsweringOutput.h"
#include "host/outputs/JackGraph.h"
#include "host/outputs/LogOutput.h"
#include "host/outputs/ReconnectingOutput.h"
#include "host/outputs/RtMidiOutput.h"
#include "host/outputs/SerialOutput.h"
#include "host/outputs/SynthLibrary.h"

namespace tavlo::host::outputs {

// A virtual JACK port whose first reader is noticed: the module behind it
// missed the start-up's messages, which the program then sends again.
class ReaderWatchedOutput final : public MidiOutput {
 public:
  // Takes over both objects; the graph must already have its callback, as nothing here sets one.
  // Only the untimed Send is overridden, so a timed one goes through MidiOutput's default and is
  // sent at once.
  ReaderWatchedOutput(std::unique_ptr<MidiOutput> output, std::unique_ptr<JackGraph> graph)
      : output_(std::move(output)), graph_(std::move(graph)) {}
  OutputStatus Send(std::span<const uint8_t> message) override { return output_->Send(message); }
  OutputStatus Finish() override { return output_->Finish(); }

 private:
  std::unique_ptr<MidiOutput> output_;
  std::unique_ptr<JackGraph> graph_;  // goes first: its callback uses nothing of output_
};

// Puts a backslash before each character with a meaning in a regex, so that a user's port name
// matches literally: "a.b(1)" becomes "a\.b\(1\)". In the replacement, $& stands for the matched
// character.
std::string RegexQuoted(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::unique_ptr<MidiOutput> OpenVirtualPort(const OutputChoice& choice,
                                            const OutputEnvironment& environment,
                                            OutputStatus& status) {
  // Our port is the one of that name that was not there before.
  auto graph = std::make_unique<JackGraph>();
  // JACK names a port client:port and may add a suffix to a client name already in use; "[^:]*"
  // allows for that suffix without running past the colon.
  const std::string pattern =
      "^" + RegexQuoted(RtMidiOutput::kClientName) + "[^:]*:" + RegexQuoted(choice.target) + "$";
  // Has to be taken before the port is opened. If another client already offers a port of this
  // name, it is in this list and is not mistaken for ours below.
  const auto before = graph->MidiOutputPorts(pattern);
  auto output = RtMidiOutput::OpenVirtual(choice.target, status);
  // Null goes back with the failure in status. A port outside JACK, or one without a state to note
  // the reader in, works unwatched.
  if (!output || output->Api() != MidiApi::Jack || !environment.state) return output;
  std::string ours;
  for (const std::string& name : graph->MidiOutputPorts(pattern))
    if (std::find(before.begin(), before.end(), name) == before.end()) ours = name;
  // Not finding our own name costs only the watching; the port itself is open and is returned as
  // it is.
  if (ours.empty()) return output;
  std::shared_ptr<OutputState> state = environment.state;
  // The callback holds its own copies of the name and the shared state, since it outlives this
  // call. It sees connections of other ports too, hence the comparison, and acts only when the
  // count of readers is one, so a second reader joining the first sets nothing off.
  graph->OnConnect([ours, state](const std::string& from, const std::string&, int readers) {
    if (from == ours && readers == 1) state->NoteFirstReader();
  });
  return std::make_unique<ReaderWatchedOutput>(std::move(output), std::move(graph));
}

// A port of ALSA or JACK, watched so that it is found again when it goes.
std::unique_ptr<MidiOutput> OpenWatchedPort(MidiApi api, const std::string& target,
                                            const OutputEnvironment& environment,
                                            OutputStatus& status) {
  auto output = RtMidiOutput::OpenPort(api, target, status);
  if (!output) return nullptr;
  // MidiApi::Default leaves the choice of API open, so the one really opened is asked for. The
  // search and the reopening must both use it, or a port found through one API would be opened
  // through another.
  const MidiApi opened = output->Api();
  auto find = opened == MidiApi::Jack ? FindJackPort(target) : FindAlsaPort(target);
  // Captures by value, because the ReconnectingOutput keeps this function after the references
  // passed in here may be gone.
  auto open = [opened, target](OutputStatus& result) -> std::unique_ptr<MidiOutput> {
    return RtMidiOutput::OpenPort(opened, target, result);
  };
  return std::make_unique<ReconnectingOutput>(std::move(output), std::move(find), std::move(open),
                                              environment.state, environment.report);
}

std::unique_ptr<MidiOutput> OpenWatchedSerial(const OutputChoice& choice,
                                              const OutputEnvironment& environment,
                                              OutputStatus& status) {
  auto output = SerialOutput::Open(choice.target, choice.baud, status);
  if (!output) return nullptr;
  // Copies the whole choice for later reopening, so the device returns at the same rate.
  auto open = [choice](OutputStatus& result) -> std::unique_ptr<MidiOutput> {
    return SerialOutput::Open(choice.target, choice.baud, result);
  };
  return std::make_unique<ReconnectingOutput>(std::move(output), FindDevice(choice.target),
                                              std::move(open), environment.state,
                                              environment.report);
}

std::unique_ptr<MidiOutput> OpenMidiOutput(const OutputChoice& choice,
                                           const OutputEnvironment& environment,
                                           OutputStatus& status) {
  // A SoundFont named in the choice replaces the whole default list; it is not put in front of it.
  const std::vector<std::string> soundFont = choice.soundFont.empty()
                                                 ? environment.defaultSoundFonts
                                                 : std::vector<std::string>{choice.soundFont};
  // The built-in synthesizer answers data requests, as a module does.
  const auto answering =
      [&environment](std::unique_ptr<MidiOutput> synthesizer) -> std::unique_ptr<MidiOutput> {
    // A failed open stays null, so that the caller sees it together with status, and without an
    // answer function the synthesizer needs no wrapper. Capturing environment by reference is
    // enough, as this lambda runs only within the call.
    if (!synthesizer || !environment.answer) return synthesizer;
    return std::make_unique<AnsweringOutput>(std::move(synthesizer), environment.answer);
  };
  switch (choice.kind) {
    case OutputKind::Synth:
      return answering(SynthLibrary::OpenSynth(soundFont, choice.audioDriver, choice.audioDevice,
                                               status, choice.gainDecibels));
    case OutputKind::Wav:
      return answering(SynthLibrary::OpenWav(choice.target, soundFont, environment.microseconds,
                                             status, choice.gainDecibels));
    case OutputKind::Alsa:
      return OpenWatchedPort(MidiApi::Alsa, choice.target, environment, status);
    case OutputKind::Jack:
      return OpenWatchedPort(MidiApi::Jack, choice.target, environment, status);
    case OutputKind::Port:
      return OpenWatchedPort(MidiApi::Default, choice.target, environment, status);
    case OutputKind::Virtual:
      return OpenVirtualPort(choice, environment, status);
    case OutputKind::Serial:
      return OpenWatchedSerial(choice, environment, status);
    // These kinds leave the switch for the ok status below, which tells "no MIDI output" apart
    // from a failed open; both give null.
    case OutputKind::None:
    case OutputKind::Log:
      break;
  }
  status = OutputStatus::Ok();
  return nullptr;
}

std::unique_ptr<ByteSink> OpenOutput(const OutputChoice& choice,
                                     const OutputEnvironment& environment, OutputStatus& status) {
  // Set first, because "none" returns at once and its null sink must not look like a failure.
  status = OutputStatus::Ok();
  if (choice.kind == OutputKind::None) return nullptr;
  if (choice.kind == OutputKind::Log)
    return LogOutput::Open(choice.target, status, environment.report);
  auto output = OpenMidiOutput(choice, environment, status);
  if (!output) return nullptr;
  // The pacer goes around the reconnecting wrapper and inside the assembler, since its gaps depend
  // on whole messages. The synthesizer and WAV files get none.
  if (choice.Paced()) {
    // The cast gives both arms of the conditional a common type; the unique_ptrs of two sibling
    // classes do not convert to each other.
    auto clock = environment.programDelay
                     ? std::unique_ptr<PacingClock>(
                           std::make_unique<ProgramPacingClock>(environment.programDelay))
                     : std::make_unique<SleepingPacingClock>();
    output = std::make_unique<PacedOutput>(std::move(output), environment.gaps, std::move(clock));
  }
  // The assembler must be outermost: it is the ByteSink the caller feeds, while the layers beneath
  // take whole messages only.
  return std::make_unique<AssembledOutput>(std::move(output), environment.report);
}

}  // namespace tavlo::host::outputs
