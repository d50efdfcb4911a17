/*
 * Edits the picture of the module's display dot by dot, straight in the model's pattern, so there
 * is no copy to confirm or cancel. Run draws the picture, then blinks the cursor's outline until a
 * key comes, which toggles a dot, moves the cursor, writes the part file or goes to the host's
 * common keys. Drawing, moving and toggling share the cursor's byte and bit, which must be in
 * range when a key is handled. Run sends the picture only when a common key ends the screen.
 */
#include "tools/DisplayScreen.h"

#include <algorithm>
#include <cmath>

#include "console/FileErrorLine.h"
#include "host/AtomicFile.h"
#include "params/DisplayPattern.h"

namespace tavlo::tools {

namespace {

constexpr int kShownBytes = 48;  // bytes 49-64 are sent but not shown
constexpr int kRowsPerGroup = 16;
constexpr int kBlinkOff = 1, kBlinkOn = 6;
constexpr int kClearDotColour = 10;
constexpr std::string_view kPartFileName = "TAVLO.PRT";

// A byte is one row of five dots 7 pixels apart, and sixteen bytes make a group 35 pixels wide:
// byte 17, bit 4 lands at 45 + 35 = 80, back on the top row.
int DotX(int byte, int bit) { return 45 + 35 * ((byte - 1) / kRowsPerGroup) + 7 * (4 - bit); }
int DotY(int byte) { return 14 + 3 * ((byte - 1) % kRowsPerGroup); }

}  // namespace

DisplayScreen::DisplayScreen(console::Console& console, params::ParameterModel& model,
                             midi::SendPath& sendPath, params::ScreenHost& host)
    : console_(console), model_(model), sendPath_(sendPath), host_(host) {}

void DisplayScreen::OpenViewport(int fill) {
  console_.SetViewport(420, 17, 589, 80, fill, 2, false);
}

void DisplayScreen::DrawDot(int byte, int bit) {
  const bool set = (model_.displayPattern[static_cast<size_t>(byte - 1)] >> bit) & 1;
  const int x = DotX(byte, bit), y = DotY(byte);
  console_.FilledBox(x, y, x + 5, y + 3, set ? console_.Roles().colDim : kClearDotColour);
}

void DisplayScreen::OutlineCursor(int colour) {
  const int x = DotX(byte_, bit_), y = DotY(byte_);
  console_.Box(x, y, x + 5, y + 3, colour);
}

// The size follows from the message: 12 bytes of head, 4 for each pair and 4 at the end, so 72
// bytes between F0 and F7 give the 160. An odd number there would pull the closing F7 into the
// last record.
std::string DisplayScreen::PartFile(const params::DisplayPattern& pattern) {
  const std::vector<uint8_t> message = params::DisplayMessage(pattern);
  std::string file = {'R',    'C',    'P',    'P',    'R',    '\x12',
                      '\x98', '\x00', '\x98', '\x01', '\x00', '\x00'};
  // Every byte between F0 and F7, two to a record.
  for (size_t i = 1; i + 1 < message.size(); i += 2)
    file += {'\xF7', '\x00', static_cast<char>(message[i]), static_cast<char>(message[i + 1])};
  file += {'\xF7', '\x00', '\xF7', '\xF7'};
  return file;
}

void DisplayScreen::WritePartFile() {
  if (const host::FileResult result =
          host::ReplaceFile(std::string(kPartFileName), PartFile(model_.displayPattern));
      !result)
    console::ShowFileError(console_, result);
}

void DisplayScreen::Move(int code) {
  switch (code) {
    case console::Key::Left:
      ++bit_;
      break;
    case console::Key::Right:
      --bit_;
      break;
    case console::Key::Up:
      --byte_;
      break;
    default:
      ++byte_;
      break;
  }
  // Left and right run through the fifteen dot columns, up and down through
  // the 48 bytes; both wrap around.
  if (bit_ > 4) {
    // Left from byte 1, bit 4 gives bit 0 of byte -15, which the next check turns into 33, the top
    // right dot; Right from there goes through byte 49 back to 1.
    bit_ = 0;
    byte_ -= kRowsPerGroup;
  }
  if (byte_ < 1) byte_ += kShownBytes;
  if (bit_ < 0) {
    bit_ = 4;
    byte_ += kRowsPerGroup;
  }
  if (byte_ > kShownBytes) byte_ -= kShownBytes;
}

void DisplayScreen::ShowModel() {
  console_.SetColourPair(console::kWhite, console::kBlack);
  for (int byte = 1; byte <= kShownBytes; ++byte)
    for (int bit = 0; bit <= 4; ++bit) DrawDot(byte, bit);
}

params::ScreenEnd DisplayScreen::Run() {
  model_.currentRow = 1;
  byte_ = 1;
  bit_ = 4;
  OpenViewport(9);
  ShowModel();

  for (;;) {
    // The cursor's outline blinks once a second until a key comes.
    int blink = kBlinkOn;
    double changed = 0;
    bool first = true;
    std::string key;
    for (;;) {
      const double now = console_.SecondsSinceMidnight();
      // The clock falls back to zero at midnight; the absolute difference makes a blink due then,
      // where a plain one would stay negative.
      if (first || std::abs(now - changed) > 1.0) {
        blink = blink == kBlinkOff ? kBlinkOn : kBlinkOff;
        OutlineCursor(blink);
        changed = now;
        first = false;
      }
      key = console_.ReadKeyNoWait();
      if (!key.empty()) break;
      // Nothing else changes on this screen before the next blink.
      const double untilBlink = 1.0 - (console_.SecondsSinceMidnight() - changed);
      console_.Machine().IdleWait(static_cast<int>(std::max(untilBlink, 0.0) * 1e6) + 1000);
    }
    console_.LastKey() = key;
    // Done before the key acts, while byte and bit still name the old dot; after a move the
    // blinking outline would be left behind there.
    OutlineCursor(console_.Roles().colMark);

    const int code = console::Console::KeyCode(key);
    if (code == console::Key::Space) {
      model_.displayPattern[static_cast<size_t>(byte_ - 1)] ^= static_cast<uint8_t>(1 << bit_);
      DrawDot(byte_, bit_);
    } else if (code == console::Key::Left || code == console::Key::Right ||
               code == console::Key::Up || code == console::Key::Down) {
      Move(code);
    } else if (code == 'S') {
      WritePartFile();
    } else {
      int flag = 100;
      host_.CommonKeys(flag);
      if (flag == -1) {
        sendPath_.SendMessageWithId(
            midi::BytesToText(params::DisplayMessage(model_.displayPattern)));
        console_.ResetViewport();
        return params::ScreenEnd::Key;
      }
      OpenViewport(-1);
    }
    // This screen reads its keys without a key wait: each is a step of the
    // undo history of its own.
    host_.KeyHandled(code);
  }
}

}  // namespace tavlo::tools
