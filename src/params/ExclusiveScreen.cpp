#include "params/ExclusiveScreen.h"

#include <string>
#include <utility>

#include "params/EditingRules.h"
#include "params/ExclusiveTable.h"
#include "params/PartGraph.h"
#include "params/PendingKey.h"

namespace tavlo::params {

namespace {

constexpr int kFirstPage2Row = kFirstPart1Page2Row;
constexpr int kLastRow = Row::PartialReserve;
constexpr int kScreenFlag = 100;
// Key group of INS, DEL, the cursor keys, HOME/CLR and HELP.
constexpr int kCursorKeyGroup = 7;

}  // namespace

Part1Screen::Part1Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
                         ScreenHost& host)
    : EditingScreen(console, model, sendPath, host) {}

ScreenEnd Part1Screen::Run() {
  model_.currentRow = 1;
  ShowPart1Header(console_, model_);
  ShowPart1Values(console_, model_, true);
  pending_.clear();
  for (;;) {
    ShowPart1Cell(CellStyle::Highlighted);
    const int code = console_.WaitKey(pending_);
    ReadAhead(code);
    const int step = StepSize(model_, console_);
    const int row = model_.currentRow;
    switch (code) {
      case console::Key::RollUp:
        if (row == kLastRow)
          RaisePartialReserve(step);
        else
          StepValue(step);
        break;
      case console::Key::RollDown:
        StepValue(-step);
        break;
      case console::Key::Right:
        MoveRow(1);
        break;
      case console::Key::Left:
        MoveRow(-1);
        break;
      case console::Key::Up:
        MovePart(-1);
        break;
      case console::Key::Down:
        MovePart(1);
        break;
      case console::Key::HomeClr:
        RestoreDefault();
        break;
      default: {
        if (CommonKeysEndScreen(host_, console_, kScreenFlag, pending_)) {
          PrintCell(model_.currentPart, model_.currentRow, CellStyle::Plain);
          return ScreenEnd::Key;
        }
        break;
      }
    }
  }
}

// The partial reserve is stored without a message, as its keys store it.
bool Part1Screen::SetHighlightedValue(int value) {
  const int part = model_.currentPart;
  const int row = model_.currentRow;
  if (SetPartValue(model_, console_, part, row, value) && row != kLastRow)
    sendPath_.SendParameter(row, part, model_.Value(row, part));
  return true;
}

void Part1Screen::ShowModel() {
  ShowPart1Values(console_, model_, true);
  if (model_.currentRow >= kFirstPage2Row) ShowPart1Page(console_, model_, true);
}

void Part1Screen::PrintCell(int part, int row, CellStyle style) {
  const int value = model_.Value(row, part);
  params::PrintCell(console_, 8 + part, Part1CellColumn(row), "###", value,
                    style == CellStyle::Highlighted ? style : Part1ValueStyle(value));
}

void Part1Screen::ShowPart1Cell(CellStyle style) {
  PrintCell(model_.currentPart, model_.currentRow, style);
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  if (pending_.empty()) DrawPartGraph(console_, model_, model_.currentPart, model_.currentRow);
}

// While no cursor-group key is held, the next key is taken as pending; when
// the key being handled is a value key, up to two further copies of it are
// dropped, so a repeating value key does not run far ahead of the screen.
// Any other key ends the read-ahead and is kept: typed-ahead keys are not
// lost.
void Part1Screen::ReadAhead(int code) {
  if (console_.ReadKeyGroup(kCursorKeyGroup) != 0 || !pending_.empty()) return;
  pending_ = console_.ReadKeyNoWait();
  if (code != console::Key::RollUp && code != console::Key::RollDown) return;
  for (int i = 0; i < 2 && !pending_.empty() && console::Console::KeyCode(pending_) == code; ++i) {
    std::string next = console_.ReadKeyNoWait();
    if (next.empty()) break;
    pending_ = std::move(next);
  }
}

void Part1Screen::StepValue(int delta) {
  const int row = model_.currentRow;
  const int value = StepPartValue(model_, console_, delta);
  model_.Value(row, model_.currentPart) = static_cast<int16_t>(value);
  if (row != kLastRow) SendWhenIdle();
}

// Partial reserve is sent as the block of all parts elsewhere; here only the
// sum over the parts is held to the limit.
void Part1Screen::RaisePartialReserve(int step) {
  // Summed in int: a 16-bit value a file loaded must not wrap past the limit.
  const int raised = model_.Value(kLastRow, model_.currentPart) + step;
  if (PartialReserveExceeds(model_, model_.currentPart, raised))
    console_.Beep();
  else
    model_.Value(kLastRow, model_.currentPart) = static_cast<int16_t>(raised);
}

void Part1Screen::SendWhenIdle() {
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  if (SendDeferredBy(pending_)) return;
  const int part = model_.currentPart;
  const int row = model_.currentRow;
  sendPath_.SendParameter(row, part, model_.Value(row, part));
}

void Part1Screen::MoveRow(int delta) {
  ShowPart1Cell(CellStyle::Plain);
  int row = model_.currentRow + delta;
  if (row == kFirstPage2Row && delta > 0) {
    ShowPart1Page(console_, model_, true);
  } else if (row == Row::Release && delta < 0) {
    ShowPart1Page(console_, model_, false);
  } else if (row > kLastRow) {
    row = kFirstPage2Row;
  } else if (row < 1) {
    row = Row::Release;
  }
  model_.currentRow = row;
}

void Part1Screen::MovePart(int delta) {
  ShowPart1Cell(CellStyle::Plain);
  model_.currentPart = (model_.currentPart - 1 + delta + kParts) % kParts + 1;
}

void Part1Screen::RestoreDefault() {
  const int row = model_.currentRow;
  if (row == kLastRow) {
    console_.Beep();
    return;
  }
  const int value = model_.Value(row, kDefaultColumn);
  model_.Value(row, model_.currentPart) = static_cast<int16_t>(value);
  sendPath_.SendParameter(row, model_.currentPart, value);
}

}  // namespace tavlo::params
