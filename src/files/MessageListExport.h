#pragma once

#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"

namespace tavlo::files {

// How the switches shape the export.
struct ExportOptions {
  bool listToNull = false;  // "/DEFD": the message list goes to the null device
  bool rawToNull = false;   // "/MEXD": the raw exclusive file does
  // The characters after "/S:" up to the end of the switch text, or "7"
  // without the switch: control-change rows to list (1 program ... 7 bend).
  std::string selection = "7";
};

// The setup as a list of "@SEND" lines (base + ".def", CR LF lines) and as
// the raw bytes of its exclusive messages (base + ".ex", a stream of
// F0 ... F7 any tool that reads .syx takes). The system parameters, the
// display pattern and the partial reserve are sent to the module on the way.
class MessageListExport {
 public:
  MessageListExport(const params::ParameterModel& model, midi::SendPath& sendPath);

  // Builds both texts, sending as it goes.
  void Build(const ExportOptions& options);
  // The files the last Build makes under base (none for what goes to the
  // null device); they refer to this object's texts.
  std::vector<host::FileContent> Files(const std::string& base, const ExportOptions& options) const;
  // Builds both files and replaces them together: on failure neither changes
  // and the error says why.
  host::FileResult Export(const std::string& base, const ExportOptions& options);

  // The texts the last Export built.
  const std::string& ListText() const { return list_; }
  const std::vector<uint8_t>& RawBytes() const { return raw_; }

 private:
  void Line(const std::string& text);
  void WriteRaw(const std::string& text);
  void DisplaySection();
  void SystemSection();
  void PartExclusiveSection();
  void ControlChangeSection(const std::string& selection);
  void PartialReserveSection();
  void DrumSections();

  const params::ParameterModel& model_;
  midi::SendPath& sendPath_;
  std::string list_;
  std::vector<uint8_t> raw_;
};

}  // namespace tavlo::files
