#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "gs/GsMemory.h"
#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// The built-in synthesizer as a module that answers: a GS memory beside
// it takes every message the synthesizer plays, in the same order, and
// answers each data request with the data sets a module sends, to the
// module's input as a MIDI OUT would bring them.
class AnsweringOutput final : public MidiOutput {
 public:
  using AnswerSink = std::function<void(std::span<const uint8_t> message)>;

  AnsweringOutput(std::unique_ptr<MidiOutput> synthesizer, AnswerSink answer)
      : synthesizer_(std::move(synthesizer)), answer_(std::move(answer)) {}

  OutputStatus Send(std::span<const uint8_t> message) override;
  OutputStatus Finish() override { return synthesizer_->Finish(); }

 private:
  std::unique_ptr<MidiOutput> synthesizer_;
  AnswerSink answer_;
  gs::GsMemory memory_;
};

}  // namespace tavlo::host::outputs
