#include "host/outputs/LogOutput.h"

#include <cerrno>
#include <cstring>

namespace tavlo::host::outputs {

std::unique_ptr<LogOutput> LogOutput::Open(const std::string& path, OutputStatus& status) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    status = OutputStatus::Failure("cannot write " + path + ": " + std::strerror(errno));
    return nullptr;
  }
  status = OutputStatus::Ok();
  return std::unique_ptr<LogOutput>(new LogOutput(file));
}

LogOutput::~LogOutput() {
  EndLine();
  std::fclose(file_);
}

void LogOutput::EndLine() {
  if (!lineOpen_) return;
  std::fputc('\n', file_);
  std::fflush(file_);
  lineOpen_ = false;
}

void LogOutput::Receive(uint8_t byte) {
  if (byte >= 0x80 && byte != 0xF7) EndLine();
  std::fprintf(file_, lineOpen_ ? " %02X" : "%02X", byte);
  lineOpen_ = true;
  if (!assembler_.Feed(byte).empty() || byte == 0xF7) EndLine();
}

}  // namespace tavlo::host::outputs
