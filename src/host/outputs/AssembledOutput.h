#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/outputs/ByteSink.h"
#include "host/outputs/MessageAssembler.h"
#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// Gives a MIDI output the bytes of a device model as whole messages. The
// first failure of the output is reported once; later ones would only
// repeat it.
class AssembledOutput final : public ByteSink {
 public:
  using Reporter = std::function<void(std::string_view message)>;

  AssembledOutput(std::unique_ptr<MidiOutput> output, Reporter report);
  // Finishes the output; a failure while finishing is reported, too.
  ~AssembledOutput() override;
  AssembledOutput(const AssembledOutput&) = delete;
  AssembledOutput& operator=(const AssembledOutput&) = delete;
  void Receive(uint8_t byte) override;

 private:
  void Report(const OutputStatus& status);

  std::unique_ptr<MidiOutput> output_;
  Reporter report_;
  MessageAssembler assembler_;
  bool reported_ = false;
};

}  // namespace tavlo::host::outputs
