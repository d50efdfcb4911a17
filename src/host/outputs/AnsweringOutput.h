#pragma once

#include <array>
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
// module's input as a MIDI OUT would bring them. Channel messages a module
// keeps as part values (volume, pan, the sends, the bank at a program
// change, RPN 0 as the bend's pitch depth) change the memory as well.
class AnsweringOutput final : public MidiOutput {
 public:
  using AnswerSink = std::function<void(std::span<const uint8_t> message)>;

  AnsweringOutput(std::unique_ptr<MidiOutput> synthesizer, AnswerSink answer)
      : synthesizer_(std::move(synthesizer)), answer_(std::move(answer)) {
    ForgetChannels();
  }

  OutputStatus Send(std::span<const uint8_t> message) override;
  OutputStatus Finish() override { return synthesizer_->Finish(); }

 private:
  void FollowChannel(std::span<const uint8_t> message);
  void SetPartValue(int channel, gs::Address (*address)(int part), uint8_t value);

  std::unique_ptr<MidiOutput> synthesizer_;
  AnswerSink answer_;
  gs::GsMemory memory_;
  // Per channel: the bank select last received (-1: none) and the
  // registered parameter selected (its two halves; 127 is none).
  std::array<int, 16> bank_{};
  std::array<std::array<uint8_t, 2>, 16> rpn_{};
  void ForgetChannels();
};

}  // namespace tavlo::host::outputs
