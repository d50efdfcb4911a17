/*
 * Collects single bytes until the assembler returns a whole message, then sends it. The status of
 * each send and of the final finish passes through one latch, which lets a single failure reach
 * the reporter.
 */
#include "host/outputs/AssembledOutput.h"

namespace tavlo::host::outputs {

AssembledOutput::AssembledOutput(std::unique_ptr<MidiOutput> output, Reporter report)
    : output_(std::move(output)), report_(std::move(report)) {}

AssembledOutput::~AssembledOutput() { Report(output_->Finish()); }

void AssembledOutput::Receive(uint8_t byte) {
  const auto message = assembler_.Feed(byte);
  if (message.empty()) return;
  Report(output_->Send(message));
}

void AssembledOutput::Report(const OutputStatus& status) {
  if (!status.IsOk() && !reported_) {
    reported_ = true;
    if (report_) report_(status.Message());
  }
}

}  // namespace tavlo::host::outputs
