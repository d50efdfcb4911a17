/*
 * Lists the values on which editor and module differ and lets the user settle them all at once in
 * either direction. Run owns the list and the scroll position and has Draw repaint everything
 * before each key. The transfer itself is done by the caller's two functions; the window shows the
 * text they return, empties its list and gives the last text back when it closes.
 */
#include "tools/VerifyWindow.h"

#include <algorithm>
#include <cstdio>

#include "midi/ConsoleModuleLink.h"
#include "tools/SunkenFrame.h"

namespace tavlo::tools {

namespace {

// Eight differences fit, on rows 12 to 19, between the heading and the notes row.
constexpr int kHeadingRow = 11, kFirstRow = 12, kShownRows = 8, kNotesRow = 20, kLastRow = 21;
constexpr int kColumn = 13, kWidth = 58;
constexpr std::string_view kTitle = "♪♪  Verify : the editor against the module      ♪♪";
constexpr std::string_view kHeading = " What                        Part   Editor  Module";
constexpr std::string_view kHelp = " S:send editor's  T:take module's  quit:ESC   ";
constexpr std::string_view kNone = " No differences.";

std::string Line(const Difference& difference) {
  char text[96];
  const std::string part = difference.part == 0 ? "  -" : std::to_string(difference.part);
  // The name is padded and also cut to 27 characters, which keeps the numbers under their
  // headings. Part 0 shows as a dash.
  std::snprintf(text, sizeof text, " %-27.27s %4s   %6d  %6d", difference.what.c_str(),
                part.c_str(), difference.editorValue, difference.moduleValue);
  return text;
}

// resize both fills and cuts, so each text covers exactly 58 columns: it wipes whatever stood
// there before, and long notes end at the window's edge.
std::string Padded(std::string text) {
  text.resize(static_cast<size_t>(kWidth), ' ');
  return text;
}

}  // namespace

void VerifyWindow::Draw(const std::vector<Difference>& differences, int top,
                        const std::string& notes) {
  console_.SetColour(console::kYellow);
  console_.LocateRowColumn(kHeadingRow, kColumn);
  console_.Print(Padded(std::string(kHeading)));
  // All eight rows are printed each time, blank past the end of the list, so that old entries
  // disappear after T or S.
  for (int row = 0; row < kShownRows; ++row) {
    const size_t index = static_cast<size_t>(top + row);
    console_.LocateRowColumn(kFirstRow + row, kColumn);
    console_.SetColour(console::kWhite);
    if (differences.empty() && row == 0)
      console_.Print(Padded(std::string(kNone)));
    else
      console_.Print(Padded(index < differences.size() ? Line(differences[index]) : ""));
  }
  console_.SetColour(console::kMagenta);
  console_.LocateRowColumn(kNotesRow, kColumn);
  std::string count;
  // The range appears only when the list must scroll: with 20 differences and top at 8 it reads
  // "9-16 of 20."
  if (differences.size() > static_cast<size_t>(kShownRows))
    count = " " + std::to_string(top + 1) + "-" +
            std::to_string(std::min(differences.size(), static_cast<size_t>(top + kShownRows))) +
            " of " + std::to_string(differences.size()) + ".";
  console_.Print(Padded(count + (notes.empty() ? "" : " " + notes)));
}

// Both functions in actions must be set, as they are called without a test. The list is taken by
// value, so clearing it leaves the caller's own untouched.
std::string VerifyWindow::Run(std::vector<Difference> differences, const std::string& notes,
                              const VerifyActions& actions) {
  console_.OpenPopup(console::Sjis(kTitle), kLastRow);
  DrawSunkenFrame(console_, 101, 176, 570, 305);  // the list
  console_.SetColour(console::kCyan);
  console_.LocateRowColumn(kLastRow, kColumn);
  console_.Print(Padded(std::string(kHelp)));
  int top = 0;
  std::string done;
  for (;;) {
    Draw(differences, top, notes);
    // The highest top that still fills the window: 12 for 20 differences, 0 for eight or fewer.
    const int last = std::max(0, static_cast<int>(differences.size()) - kShownRows);
    // S and T are keys of the letter rows' piano: the window reads the keys
    // itself, so that they choose and play nothing.
    std::string key;
    while ((key = console_.ReadKeyNoWait()).empty() && !console_.Machine().CloseRequested())
      console_.Machine().IdleWait();
    if (key.empty()) break;  // the window's close button: End follows at the next key wait
    const int code = console::Console::KeyCode(key);
    if (code == console::Key::Esc || code == 'Q' || code == 'q') break;
    if (code == console::Key::Up) top = std::max(0, top - 1);
    if (code == console::Key::Down) top = std::min(last, top + 1);
    if (code == console::Key::RollUp) top = std::max(0, top - kShownRows);
    if (code == console::Key::RollDown) top = std::min(last, top + kShownRows);
    // With nothing listed S and T do nothing, so neither transfer can run a second time in the
    // same window.
    if (differences.empty()) continue;
    const bool send = code == 'S' || code == 's', take = code == 'T' || code == 't';
    if (!send && !take) continue;
    done = send ? actions.sendEditorValues() : actions.takeModuleValues();
    midi::ShowStatusLine(console_, done, console::kGreen);
    // The next Draw then reports no differences without asking the module again; top returns to 0
    // to suit the empty list.
    differences.clear();
    top = 0;
  }
  console_.HideCursor();
  console_.RestoreTextPage();
  // The box encloses the frame drawn around the list, so the frame is painted over too.
  console_.FilledBox(96, 142, 576, 338, console_.Roles().colPanel);
  return done;
}

}  // namespace tavlo::tools
