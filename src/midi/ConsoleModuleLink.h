#pragma once

#include <memory>
#include <string>

#include "console/Console.h"
#include "host/ExclusiveQueue.h"
#include "midi/ModuleReader.h"
#include "midi/SendPath.h"

namespace tavlo::midi {

// The module link of the running program: requests go out through the send
// path (to the port or through the resident player), answers come from the
// module's input, time and keys from the console. Row 25 shows the request
// under way, after the verb ("Read: part 5 of 16").
class ConsoleModuleLink final : public ModuleLink {
 public:
  ConsoleModuleLink(console::Console& console, SendPath& sendPath,
                    std::shared_ptr<host::ExclusiveQueue> answers, std::string verb)
      : console_(console),
        sendPath_(sendPath),
        answers_(std::move(answers)),
        verb_(std::move(verb)) {}
  // The keys typed while the read ran go back to the key stream, in order.
  ~ConsoleModuleLink() override;
  ConsoleModuleLink(const ConsoleModuleLink&) = delete;
  ConsoleModuleLink& operator=(const ConsoleModuleLink&) = delete;

  void SendRequest(std::span<const uint8_t> message) override;
  bool PopAnswer(std::vector<uint8_t>& message) override;
  uint64_t Microseconds() override { return console_.Machine().Microseconds(); }
  void Wait(uint64_t microseconds) override;
  bool StopKey() override;
  void ShowProgress(std::string_view request) override;

 private:
  console::Console& console_;
  SendPath& sendPath_;
  std::shared_ptr<host::ExclusiveQueue> answers_;
  std::string verb_;
  std::vector<std::string> typed_;
};

// Row 25 from column 2 in the colour of the send path's echo, the rest of
// the row blanked: where a read tells how it goes and how it went.
void ShowStatusLine(console::Console& console, std::string_view text, int colour);

}  // namespace tavlo::midi
