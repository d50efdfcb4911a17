#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/outputs/ByteSink.h"
#include "host/outputs/MessageAssembler.h"
#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// Writes every byte a device receives as upper-case hex pairs separated by
// spaces, one message per line: a status byte (other than F7h) starts a new
// line and a completed message ends it. Each line is flushed as it ends, so
// the file can be read while the program runs.
class LogOutput final : public ByteSink {
 public:
  static std::unique_ptr<LogOutput> Open(const std::string& path, OutputStatus& status);
  ~LogOutput() override;
  LogOutput(const LogOutput&) = delete;
  LogOutput& operator=(const LogOutput&) = delete;

  void Receive(uint8_t byte) override;

 private:
  explicit LogOutput(std::FILE* file) : file_(file) {}
  void EndLine();

  std::FILE* file_;
  MessageAssembler assembler_;
  bool lineOpen_ = false;
};

}  // namespace tavlo::host::outputs
