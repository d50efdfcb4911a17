// The command line and the output choices: arguments split at NUL bytes
// through the host option parser (no file is ever read), the switch text
// through the option field and its look-ups, and every output choice that
// parses must read back to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/HostArguments.h"
#include "app/Options.h"
#include "host/OutputConfig.h"
#include "host/outputs/OutputChoice.h"

using namespace tavlo;

namespace {

// A host with no environment, whose files all hold the same short script.
class NoHost final : public host::HostAccess {
 public:
  std::optional<std::string> GetEnv(const std::string&) const override { return std::nullopt; }
  host::FileResult ReadFile(const std::string&, std::string& bytes, std::size_t) const override {
    bytes = "F2 WAIT:1";
    return {};
  }
  bool IsRegularFile(const std::string&) const override { return true; }
  std::string CurrentDirectory() const override { return "/"; }
};

void CheckChoice(const std::string& text) {
  std::string error;
  const auto choice = host::outputs::OutputChoice::Parse(text, error);
  if (!choice) {
    if (error.empty()) __builtin_trap();
    return;
  }
  const auto again = host::outputs::OutputChoice::Parse(choice->Text(), error);
  if (!again || again->Text() != choice->Text()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find('\0', start), input.size());
    arguments.push_back(input.substr(start, end - start));
    start = end + 1;
  }

  const NoHost host;
  const app::HostArguments parsed = app::ParseHostArguments(arguments, host);
  for (const std::string& argument : arguments) CheckChoice(argument);

  // The first argument stands for the TAVLO variable, the rest for the tail.
  app::Options options(parsed.commandLineTail, arguments.front());
  for (const char* name :
       {"/PR:", "/N", "/TN", "/I3", "/C8", "/C:", "/D+", "/W:", "/E", "/S:", "/DEFD", "/MEXD"}) {
    if (options.FindOption(name) != 0)
      for (int i = 0; i < 3; ++i) (void)app::Options::Number(options.Value(i));
  }
  options.AppendLine(arguments.back());
  options.AppendLine(arguments.back());
  (void)options.FindOption(arguments.back());

  host::OutputConfig outputs;
  std::vector<std::pair<std::string, std::string>> settings;
  for (size_t i = 0; i + 1 < arguments.size(); i += 2)
    settings.emplace_back(arguments[i], arguments[i + 1]);
  std::vector<std::string> errors;
  host::ApplyHostSettings(settings, outputs, errors);
  host::ResolveDefaults(outputs, host::DefaultOutputs::Absent);
  return 0;
}
