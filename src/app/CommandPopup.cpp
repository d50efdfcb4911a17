#include "app/CommandPopup.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/ShellSession.h"
#include "console/FileErrorLine.h"
#include "host/PseudoTerminal.h"
#include "host/TextEncoding.h"
#include "params/EditingRules.h"

namespace tavlo::app {
namespace {

namespace Key = console::Key;

constexpr int kFirstPopupMode = 11;  // modes from here on are pop-up commands
constexpr int kLineLength = 30;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Typed text and configuration texts are CP932; the command processor reads
// the host's UTF-8.
std::string HostText(const std::string& cp932) {
  const bool plain =
      std::all_of(cp932.begin(), cp932.end(), [](unsigned char c) { return c < 0x80; });
  return plain ? cp932 : host::Cp932ToUtf8(cp932);
}

// The text and the pixels under the pop-up's panel (the monitor keeps the
// channel numbers beside it up to date meanwhile).
class Underneath {
 public:
  static constexpr int kLeft = 228, kRight = 506, kHeight = 40;
  static constexpr int kFirstColumn = 27, kColumns = 37;  // 0-based
  Underneath(const host::Machine& machine, int top, int y) : top_(top), y_(y) {
    for (int row = top; row < top + 3; ++row)
      for (int column = kFirstColumn; column < kFirstColumn + kColumns; ++column)
        cells_.push_back(machine.Text().At(row - 1, column));
    for (int py = y; py <= y + kHeight; ++py)
      for (int px = kLeft; px <= kRight; ++px) pixels_.push_back(machine.Graphics().Pixel(px, py));
  }
  void PutBack(host::Machine& machine) const {
    size_t i = 0;
    for (int row = top_; row < top_ + 3; ++row)
      for (int column = kFirstColumn; column < kFirstColumn + kColumns; ++column)
        machine.Text().Put(row - 1, column, cells_[i++]);
    i = 0;
    for (int py = y_; py <= y_ + kHeight; ++py)
      for (int px = kLeft; px <= kRight; ++px) machine.Graphics().SetPixel(px, py, pixels_[i++]);
  }

 private:
  int top_, y_;
  std::vector<host::TextCell> cells_;
  std::vector<uint8_t> pixels_;
};

int AddColour(int value, int step) {
  value += step;
  return value > 0xFFF ? value - 0xFFF : value;
}

}  // namespace

CommandPopup::CommandPopup(console::Console& console, const params::ParameterModel& model,
                           Context context)
    : console_(console), model_(model), context_(std::move(context)) {}

CommandPopup::End CommandPopup::Run(std::string& path, int currentMode, params::Screen* screen) {
  if (currentMode < kFirstPopupMode) console_.SaveTextPage();
  const bool high = model_.currentPart > 10;
  const int top = high ? 10 : 20;
  const int y = high ? 148 : 308;
  // What the pop-up covers, to put back when the screen goes on beneath it.
  const Underneath under(console_.Machine(), top, y);
  const console::ColourRoles& roles = console_.Roles();
  console_.DrawPanel(228, y, 506, y + 40, roles.colShadow, roles.colDesk);
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(top, 28);
  console_.Print(std::string(37, ' '));
  console_.LocateRowColumn(top + 1, 28);
  console_.Print("   >" + std::string(33, ' '));
  console_.LocateRowColumn(top + 2, 28);
  console_.Print(std::string(37, ' '));
  console_.LocateRowColumn(top + 1, 32, true);

  std::string text;
  std::string endKey;
  console_.ReadLine(kLineLength, text, endKey);
  const std::string command = Upper(text);
  if (command == "OP") {
    EditOptions(top + 1);
  } else if (command.starts_with("/") || command == "0") {
    SetHighlightedValue(command, screen);
  } else if (command == "H" || command == "?" || command == "TXT") {
    ShowDocument(path, command);
    return End::Redrawn;
  } else if (command == "C") {
    TuneColours(top + 1);
  } else if (!command.empty()) {
    RunCommandLine(text);
    context_.drawMainFrame();
    console_.RestoreTextPage();
    return End::Redrawn;
  }
  console_.HideCursor();
  under.PutBack(console_.Machine());
  return End::Kept;
}

// The first 30 characters of the switches, edited; the result is the whole
// switch text from then on.
void CommandPopup::EditOptions(int row) {
  std::string text = context_.options.OptionString().substr(0, kLineLength);
  // Trailing blanks would fill the line: the user could only type after
  // erasing them.
  text.erase(text.find_last_not_of(' ') + 1);
  console_.LocateRowColumn(row, 32, true);
  std::string endKey;
  console_.ReadLine(kLineLength, text, endKey);
  context_.options.SetOptionString(text);
}

// "/n": the screen sets the value it highlights to n, as its own keys would;
// a screen that highlights none (the Display screen's dots) beeps.
void CommandPopup::SetHighlightedValue(const std::string& text, params::Screen* screen) {
  const int wanted = text == "0" ? 0 : Options::Number(text.substr(1));
  if (screen == nullptr || !screen->SetHighlightedValue(wanted)) console_.Beep();
}

std::string CommandPopup::DocumentPath(const host::HostAccess& host, const std::string& songPath,
                                       const std::string& extension,
                                       const std::string& docDefault) {
  // The first "." of the file name: a directory's dots are not an extension.
  const size_t nameStart = songPath.rfind('/') == std::string::npos ? 0 : songPath.rfind('/') + 1;
  const size_t dot = songPath.find('.', nameStart);
  const std::string stem = dot == std::string::npos ? "" : songPath.substr(0, dot + 1);
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string& candidate : {stem + extension, stem + lower})
    if (host.IsRegularFile(candidate)) return candidate;
  return docDefault;
}

void CommandPopup::ShowDocument(std::string& path, const std::string& command) {
  const host::HostAccess& host = console_.Machine().Host();
  path = DocumentPath(host, path, command == "TXT" ? "TXT" : "DOC", context_.docDefault);
  // Without a viewer the document would be run as a command itself.
  std::string viewer = HostText(context_.viewerCommand);
  if (viewer.find_first_not_of(' ') == std::string::npos) {
    const std::optional<std::string> pager = host.GetEnv("PAGER");
    viewer = pager && !pager->empty() ? *pager : "less";
  }
  console_.SetColour(console::kWhite);
  console_.ClearScreen();
  // The viewer's own words as the user wrote them; the path (a song's name
  // may hold anything) is one more argument that no shell reads.
  std::optional<std::vector<std::string>> arguments = host::SplitCommand(viewer);
  if (!arguments || arguments->empty()) {
    console_.Beep();
    console_.Print("cannot run the viewer: " + console::ScreenName(viewer));
    console_.ReadChar();
  } else {
    // A path that starts with "-" would be taken for an option.
    arguments->push_back(path.starts_with('-') ? "./" + path : path);
    ShellSession(console_).RunProgram(1, *arguments);
  }
  console_.HideCursor();
  context_.drawMainScreen();
}

void CommandPopup::TuneColours(int row) {
  const console::ColourRoles& roles = console_.Roles();
  int first = 0x282, second = 0x254;
  std::string text;
  std::string endKey;
  do {
    console_.LocateRowColumn(row, 31);
    console_.Print("color set>");
    console_.ReadLine(2, text, endKey);
    switch (console::Console::KeyCode(endKey)) {
      case Key::Right:
        first = 0x228;
        second = 0x425;
        break;
      case Key::Left:
        first = 0x822;
        second = 0x542;
        break;
      case Key::Up:
        first = AddColour(first, 0x11);
        break;
      case Key::Down:
        second = AddColour(second, 0x11);
        break;
      default:
        break;
    }
    console_.SetPalette(roles.colRhythm, first);
    console_.SetPalette(roles.colPanel, second);
    console_.PrintUsing(" ####", first);
    console_.PrintUsing(" ####", second);
  } while (console::Console::KeyCode(endKey) != Key::Return);
}

// Any other text runs as typed; its output stays until a key is pressed.
void CommandPopup::RunCommandLine(const std::string& text) {
  console_.SetColour(console::kWhite);
  console_.ClearScreen();
  ShellSession(console_).Run(1, HostText(text));
  console_.ReadChar();
}

}  // namespace tavlo::app
