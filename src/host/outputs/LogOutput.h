#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/outputs/ByteSink.h"
#include "host/outputs/MessageAssembler.h"
#include "host/outputs/MidiOutput.h"

namespace tavlo::host::outputs {

// Writes every byte a device receives as upper-case hex pairs separated by
// spaces, one message per line: a status byte (other than F7h) starts a new
// line and a completed message ends it. Each line is flushed as it ends, so
// the file can be read while the program runs. The first failed write (a
// full disk) goes to the reporter; later ones would only repeat it.
class LogOutput final : public ByteSink {
 public:
  using Reporter = std::function<void(std::string_view message)>;

  static std::unique_ptr<LogOutput> Open(const std::string& path, OutputStatus& status,
                                         Reporter report = {});
  ~LogOutput() override;
  LogOutput(const LogOutput&) = delete;
  LogOutput& operator=(const LogOutput&) = delete;

  void Receive(uint8_t byte) override;

 private:
  LogOutput(std::FILE* file, std::string path, Reporter report)
      : file_(file), path_(std::move(path)), report_(std::move(report)) {}
  void EndLine();
  void CheckWritten(bool written);

  std::FILE* file_;
  std::string path_;
  Reporter report_;
  bool reported_ = false;
  MessageAssembler assembler_;
  bool lineOpen_ = false;
};

}  // namespace tavlo::host::outputs
