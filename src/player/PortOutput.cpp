/*
 * Wraps the host's different kinds of output behind the single PortOutput interface.
 * OpenPortOutput opens JACK and log outputs directly and leaves the remaining kinds to the host's
 * factory, then puts the result in one of two adapters: DirectOutput forwards each message with
 * its time, while SinkOutput feeds bytes to a sink and ignores the time. DefaultPortAChoice only
 * picks a choice and opens nothing.
 */
#include "player/PortOutput.h"

#include "host/OutputConfig.h"
#include "host/outputs/JackMidiOutput.h"
#include "host/outputs/LogOutput.h"
#include "host/outputs/OutputFactory.h"

namespace tavlo::player {
namespace {

using host::outputs::OutputStatus;

// An output of the host: the JACK output and the synthesizer take the time
// each message is meant for; the others send at once.
class DirectOutput final : public PortOutput {
 public:
  explicit DirectOutput(std::unique_ptr<host::outputs::MidiOutput> output)
      : output_(std::move(output)) {}
  OutputStatus Send(std::span<const uint8_t> message, Clock::time_point meant) override {
    return output_->Send(message, meant);
  }
  void Finish() override { output_->Finish(); }

 private:
  std::unique_ptr<host::outputs::MidiOutput> output_;
};

// Send reports Ok for every message, whatever the sink does with the bytes.
class SinkOutput final : public PortOutput {
 public:
  explicit SinkOutput(std::unique_ptr<host::outputs::ByteSink> sink) : sink_(std::move(sink)) {}
  OutputStatus Send(std::span<const uint8_t> message, Clock::time_point) override {
    for (uint8_t b : message) sink_->Receive(b);
    return OutputStatus::Ok();
  }
  // Destroys the sink, so Send must not be called after this; a second Finish does nothing more.
  void Finish() override { sink_.reset(); }

 private:
  std::unique_ptr<host::outputs::ByteSink> sink_;
};

// Reads the same clock that the meant times are taken from, so both count from one epoch.
uint64_t SteadyMicroseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
          .count());
}

}  // namespace

std::unique_ptr<PortOutput> OpenPortOutput(const host::outputs::OutputChoice& choice,
                                           const std::string& portName, OutputStatus& status) {
  using host::outputs::OutputKind;
  status = OutputStatus::Ok();
  switch (choice.kind) {
    case OutputKind::None:
      return nullptr;
    case OutputKind::Jack: {
      auto output = host::outputs::JackMidiOutput::Open("kebri", portName, choice.target, status);
      // A failed open must stay a null pointer: wrapped in a DirectOutput, it would be
      // dereferenced at the first Send.
      return output ? std::make_unique<DirectOutput>(std::move(output)) : nullptr;
    }
    case OutputKind::Log: {
      auto sink = host::outputs::LogOutput::Open(choice.target, status);
      return sink ? std::make_unique<SinkOutput>(std::move(sink)) : nullptr;
    }
    // A kind without its own case above goes to the host's factory.
    default:
      break;
  }
  host::outputs::OutputEnvironment environment;
  environment.microseconds = SteadyMicroseconds;
  environment.defaultSoundFonts = host::FindSoundFonts();
  auto output = host::outputs::OpenMidiOutput(choice, environment, status);
  return output ? std::make_unique<DirectOutput>(std::move(output)) : nullptr;
}

host::outputs::OutputChoice DefaultPortAChoice() {
  host::outputs::OutputChoice choice;
  if (const auto port = host::FirstHardwareMidiPort()) {
    choice.kind = host::outputs::OutputKind::Port;
    choice.target = *port;
  } else if (!host::FindSoundFonts().empty()) {
    // The target is left unset here; OpenPortOutput looks up the installed SoundFonts again and
    // passes them on in the environment.
    choice.kind = host::outputs::OutputKind::Synth;
  }
  return choice;
}

}  // namespace tavlo::player
