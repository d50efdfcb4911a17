#include "host/outputs/AssembledOutput.h"

namespace tavlo::host::outputs {

AssembledOutput::AssembledOutput(std::unique_ptr<MidiOutput> output, Reporter report)
    : output_(std::move(output)), report_(std::move(report)) {}

void AssembledOutput::Receive(uint8_t byte) {
  const auto message = assembler_.Feed(byte);
  if (message.empty()) return;
  const OutputStatus status = output_->Send(message);
  if (!status.IsOk() && !reported_) {
    reported_ = true;
    if (report_) report_(status.Message());
  }
}

}  // namespace tavlo::host::outputs
