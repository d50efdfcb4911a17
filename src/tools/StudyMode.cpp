/*
 * Runs a window where MIDI messages are typed as hex pairs and sent a line at a time. Run edits
 * one line until it is complete, then HandleLine expands it, fills in the checksum, sends it and
 * applies a system exclusive message to the editor's model. The two share history_: the line at
 * hand lies in slot 9, and ShowHistory moves it down to slot 8, where "C" and "R" find it. A line
 * must therefore be finished and stored before ShowHistory runs.
 */
#include "tools/StudyMode.h"

#include <algorithm>
#include <array>

#include "gs/GsMemory.h"
#include "midi/MessageText.h"
#include "params/EditingRules.h"
#include "params/GsModelUpdate.h"
#include "params/ScreenCell.h"
#include "tools/SunkenFrame.h"

namespace tavlo::tools {

namespace {

constexpr int kLineLength = 56;
constexpr int kLastRow = 21;
// Slot n stands on row 11 + n, so slot 9 falls on the input row, 20. The three-character label
// from column 13 ends just before the text at column 16.
constexpr int kHistoryRow = 11, kInputRow = 20, kTextColumn = 16, kLabelColumn = 13;
constexpr int kShownSlots = 9;
constexpr std::string_view kTitle = "♪♪  MIDI message manual send & study/test mode.  ♪♪";
constexpr std::string_view kHelp = "                    repeat:R or R # , copy:C , quit:Q     ";
constexpr std::string_view kTemplate = "F0 41 10 42 12(";
constexpr std::array<int, 3> kUndoKeys = {console::Key::Vf1, console::Key::Vf2,
                                          console::Key::ShiftF9};

// The commands and the status colouring compare with capitals only, so a line passes through here
// before it is stored.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

StudyMode::StudyMode(console::Console& console, params::ParameterModel& model,
                     midi::SendPath& sendPath, params::ScreenHost& host)
    : EditingScreen(console, model, sendPath, host) {}

params::ScreenEnd StudyMode::Run() {
  std::string endKey;
  // The window stands on the program row while open and after, for what
  // follows the current row (HELP's /n, the player monitor).
  model_.currentRow = params::Row::Program;
  DrawWindow();
  // ESC is tested only as the next line begins, so the line it ended has already gone through
  // HandleLine.
  for (;;) {
    // A new line.
    if (endKey == "\x1b") break;
    console_.SetColour(console::kWhite);
    std::string line;
    int rp = 0, lp = 0;
    // Each pass hands ReadLine the text so far, so the template, a copied line or a stepped byte
    // can be edited further before it is sent.
    for (;;) {
      console_.LocateRowColumn(kInputRow, kTextColumn);
      console_.Print(std::string(kLineLength, ' '));
      console_.LocateRowColumn(kInputRow, kTextColumn, true);
      console_.SetColour(console::kWhite);
      console_.ReadLine(kLineLength, line, endKey, kUndoKeys);
      const int code = console::Console::KeyCode(endKey);
      if (std::find(kUndoKeys.begin(), kUndoKeys.end(), code) != kUndoKeys.end()) {
        // Undo, redo and A/B; the line being typed stays.
        console_.LastKey() = endKey;
        int flag = 100;
        host_.CommonKeys(flag);
        continue;
      }
      rp = PositionOf(line, ')');
      lp = PositionOf(line, '(');
      // Stored before the line is judged: when RETURN ends a marked line, slot 9 already holds the
      // text with its last stepped byte and checksum.
      history_[kHandledSlot] = Upper(line);
      if (rp != 0) {
        if (!StepMarkedByte(line, rp, lp, code)) break;
      } else if (code == console::Key::Right) {
        line = kTemplate;
      } else if (history_[kHandledSlot] == "C") {
        line = history_[kLastSentSlot];
      } else {
        break;
      }
    }
    console_.HideCursor();
    if (!HandleLine(rp, lp)) break;
  }
  Close();
  return params::ScreenEnd::Done;
}

void StudyMode::DrawWindow() {
  console_.OpenPopup(console::Sjis(kTitle), kLastRow);
  DrawSunkenFrame(console_, 101, 304, 570, 319);  // the input line
  console_.SetColour(console::kYellow);
  for (int slot = 0; slot <= kHandledSlot; ++slot) {
    console_.LocateRowColumn(kHistoryRow + slot, kLabelColumn);
    console_.PrintUsing(" #|", slot);
  }
  ShowHistory();
  console_.SetColour(console::kCyan);
  console_.LocateRowColumn(kLastRow, kLabelColumn);
  console_.Print(kHelp);
}

void StudyMode::ShowHistory() {
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(kInputRow, kTextColumn);
  console_.Print(std::string(kLineLength, ' '));
  // Ascending order moves each text one slot down before its own slot is overwritten; the text of
  // slot 0 drops out.
  for (int i = 1; i <= kHandledSlot; ++i) history_[i - 1] = history_[i];
  for (int slot = 0; slot < kShownSlots; ++slot) {
    const std::string& text = history_[slot];
    console_.LocateRowColumn(kHistoryRow + slot, kTextColumn);
    // Groups that begin with 8-F are status bytes.
    for (size_t at = 0; at < text.size(); at += 3) {
      const std::string_view group = std::string_view(text).substr(at, 3);
      // This is a text comparison on a pair and its separator. A space and "(" sort before ")", so
      // "7F " and "7F)" stay white while "80 " turns magenta.
      console_.SetColour(group > "7F)" ? console::kMagenta : console::kWhite);
      console_.Print(group);
    }
    console_.SetColour(console::kYellow);
    console_.Print("'");
    const int used = static_cast<int>(text.size()) + 1;
    // The closing quote counts as one. A full line of 56 gives 57 and needs no padding; the test
    // also keeps a negative count from becoming a huge size.
    if (used < kLineLength)
      console_.Print(std::string(static_cast<size_t>(kLineLength - used), ' '));
  }
}

// Works on the pair just before ")". In "F0 41 10 42 12(40 00 7F 00)00" rp is 27, so the byte is
// read at 25-26 and the checksum 41 goes to 28-29. Keys other than the cursor up, down and RETURN
// leave the value alone but still refresh the checksum and keep the line open.
bool StudyMode::StepMarkedByte(std::string& line, int rp, int lp, int code) {
  int value = midi::HexByteAt(line, rp - 2);
  if (code == console::Key::Up || code == console::Key::Down)
    // The stepped byte keeps to the limits of a program number.
    value = params::StepPartValueFrom(model_, console_, model_.currentPart, params::Row::Program,
                                      value, code == console::Key::Up ? 1 : -1);
  else if (code == console::Key::Return)
    return false;
  WriteByteBefore(line, rp, value);
  UpdateChecksum(line, rp, lp);
  params::PrintCell(console_, kLastRow, kTextColumn, "val:###", value, params::CellStyle::Plain);
  return true;
}

bool StudyMode::HandleLine(int rp, int lp) {
  std::string up = ExpandRepeat(history_[kHandledSlot], history_);
  // Appending typed text to a repeated slot can exceed the line. The result is then dropped, and
  // an empty line goes on through the steps below.
  if (up.size() > static_cast<size_t>(kLineLength)) {
    console_.Beep();
    up.clear();
  }
  history_[kHandledSlot] = up;
  if (up == "Q") return false;
  // rp and lp were found in the typed line. For a plain "R" both are 0, so the repeated text keeps
  // the checksum it has and loses its marks.
  UpdateChecksum(up, rp, lp);
  BlankSeparators(up, rp, lp);
  history_[kHandledSlot] = up;
  ShowHistory();
  const midi::MessageText text = up + " ";
  sendPath_.SendMessage(text);
  // A data set (or reset) typed here sets the values of the model it
  // addresses, as the module takes it, so that the screens show what the
  // module holds; each line is an undo step.
  const std::vector<uint8_t> bytes = midi::TextToBytes(text);
  // The test for empty comes first because front() needs a byte. Lines that begin with another
  // status are sent without touching the model.
  if (!bytes.empty() && bytes.front() == 0xF0) {
    gs::GsMemory memory;
    params::ApplyGsMessage(memory, model_, bytes);
  }
  host_.KeyHandled(console::Key::Return);
  return true;
}

void StudyMode::Close() {
  console_.HideCursor();
  console_.RestoreTextPage();
  // The box encloses the sunken frame of the input line, so the frame goes with the window.
  console_.FilledBox(96, 142, 576, 338, console_.Roles().colPanel);
}

}  // namespace tavlo::tools
