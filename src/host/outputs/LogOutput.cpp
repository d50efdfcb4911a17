/*
 * Writes a device's bytes to a text file as hex, and reports the first write that fails. Receive
 * prints each byte and uses the assembler just to learn where a message ends; EndLine then flushes
 * the line and hands the outcome to CheckWritten.
 */
#include "host/outputs/LogOutput.h"

#include <cerrno>
#include <cstring>

namespace tavlo::host::outputs {

std::unique_ptr<LogOutput> LogOutput::Open(const std::string& path, OutputStatus& status,
                                           Reporter report) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    status = OutputStatus::Failure("cannot write " + path + ": " + std::strerror(errno));
    return nullptr;
  }
  status = OutputStatus::Ok();
  return std::unique_ptr<LogOutput>(new LogOutput(file, path, std::move(report)));
}

LogOutput::~LogOutput() {
  // An unfinished last line is still ended, and closing is checked too because it can write.
  EndLine();
  CheckWritten(std::fclose(file_) == 0);
}

void LogOutput::CheckWritten(bool written) {
  if (written || reported_) return;
  reported_ = true;
  if (report_) report_("cannot write " + path_ + ": " + std::strerror(errno));
}

void LogOutput::EndLine() {
  if (!lineOpen_) return;
  std::fputc('\n', file_);
  // The buffered line reaches the file here, so a full disk shows here.
  CheckWritten(std::fflush(file_) == 0 && !std::ferror(file_));
  lineOpen_ = false;
}

void LogOutput::Receive(uint8_t byte) {
  // A real-time byte also gets its own line: 90 3C F8 40 is written as "90 3C", "F8" and "40".
  if (byte >= 0x80 && byte != 0xF7) EndLine();
  std::fprintf(file_, lineOpen_ ? " %02X" : "%02X", byte);
  lineOpen_ = true;
  // F7h ends the line even when the assembler drops the message, as it does with an overlong one.
  if (!assembler_.Feed(byte).empty() || byte == 0xF7) EndLine();
}

}  // namespace tavlo::host::outputs
