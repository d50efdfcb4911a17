#include "midi/ConsoleModuleLink.h"

#include <algorithm>

namespace tavlo::midi {

namespace {
constexpr size_t kStatusWidth = 78;  // row 25 from column 2
}  // namespace

void ShowStatusLine(console::Console& console, std::string_view text, int colour) {
  console.SetColour(colour);
  console.LocateRowColumn(25, 2);
  std::string line(text.substr(0, kStatusWidth));
  line.resize(kStatusWidth, ' ');
  console.Print(line);
}

void ConsoleModuleLink::SendRequest(std::span<const uint8_t> message) {
  sendPath_.SendBytes(message);
}

bool ConsoleModuleLink::PopAnswer(std::vector<uint8_t>& message) {
  return answers_ && answers_->Pop(message);
}

void ConsoleModuleLink::Wait(uint64_t microseconds) {
  console_.Machine().AwaitInput(static_cast<int>(std::min<uint64_t>(microseconds, 100000)));
}

bool ConsoleModuleLink::StopKey() {
  // The window's close button stops the read as well; the close itself is
  // handled at the next key wait, where it always is.
  if (console_.Machine().CloseRequested()) return true;
  for (std::string key = console_.ReadKeyNoWait(); !key.empty(); key = console_.ReadKeyNoWait())
    if (key == "\x1b")
      return true;
    else
      typed_.push_back(std::move(key));
  return false;
}

ConsoleModuleLink::~ConsoleModuleLink() {
  for (auto key = typed_.rbegin(); key != typed_.rend(); ++key) console_.UnreadKey(*key);
}

void ConsoleModuleLink::ShowProgress(std::string_view request) {
  ShowStatusLine(console_, verb_ + ": " + std::string(request), console::kGreen);
  console_.Machine().Present();
}

}  // namespace tavlo::midi
