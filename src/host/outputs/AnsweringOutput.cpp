#include "host/outputs/AnsweringOutput.h"

namespace tavlo::host::outputs {

OutputStatus AnsweringOutput::Send(std::span<const uint8_t> message) {
  if (!message.empty() && message[0] == 0xF0) {
    const auto answers = memory_.Answer(message);
    if (answers.empty()) {
      memory_.Apply(message);
    } else {
      for (const auto& answer : answers) answer_(answer);
      return OutputStatus::Ok();  // a request is nothing the synthesizer plays
    }
  } else if (!message.empty() && message[0] == 0xFF) {
    memory_.Reset();  // the system reset, as the synthesizer takes it
  } else {
    memory_.Apply(message);
  }
  return synthesizer_->Send(message);
}

}  // namespace tavlo::host::outputs
