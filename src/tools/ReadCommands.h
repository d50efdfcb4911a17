#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/Console.h"
#include "host/ExclusiveQueue.h"
#include "midi/ModuleReader.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"
#include "params/Screen.h"

namespace tavlo::tools {

// What Read and Verify work with: the console, the model, the send path,
// where the module's answers come in, and the device ID to ask.
struct ReadContext {
  console::Console& console;
  params::ParameterModel& model;
  midi::SendPath& sendPath;
  std::shared_ptr<host::ExclusiveQueue> answers;
  std::function<uint8_t()> deviceId;
};

// Read: asks the module for everything the editor keeps and takes its
// answers into the editor; row 25 says how it goes and what it got. The
// screen it was chosen from shows the values when it comes back.
class ReadCommand final : public params::Screen {
 public:
  explicit ReadCommand(ReadContext context) : context_(std::move(context)) {}
  params::ScreenEnd Run() override;

 private:
  ReadContext context_;
};

// Verify: the same requests, the answers compared with what the editor
// holds, the differences listed in the Verify window.
class VerifyCommand final : public params::Screen {
 public:
  explicit VerifyCommand(ReadContext context) : context_(std::move(context)) {}
  params::ScreenEnd Run() override;

 private:
  ReadContext context_;
};

// Row 25 after a read: "Read: 1847 values, 12 changed", then what went
// wrong ("; stopped", "; 2 dropped", "; no answer: part 5, drum map 2").
std::string ReadSummary(std::string_view verb, const midi::ReadReport& report,
                        std::string_view counts);

}  // namespace tavlo::tools
