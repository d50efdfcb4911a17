#include "params/ExclusiveScreen.h"

#include <string_view>
#include <utility>

#include "params/ModelOperations.h"
#include "params/PartGraph.h"
#include "params/PendingKey.h"

namespace tavlo::params {

namespace {

constexpr int kFirstPage2Row = Row::VelocityDepth;
constexpr int kLastRow = Row::PartialReserve;
constexpr int kUnchanged = 64;
constexpr int kScreenFlag = 100;
// Key group of INS, DEL, the cursor keys, HOME/CLR and HELP.
constexpr int kCursorKeyGroup = 7;

constexpr std::string_view kHeaderRow7 =
    " Part            Vibrato              TVF             TVF&TVA Env.      =>";
constexpr std::string_view kHeaderRow8 =
    " Ch        rate   depth  delay   cutoff  reson.   attack  decay  relese   ";
constexpr std::string_view kPage2Row7 = "VELOCITY SENSE   PARTIAL";
constexpr std::string_view kPage2Row8 = "Depth   Offset   RESERVE ";
constexpr int kPageHeaderColumn = 51;

// First digit column of a row's value.
int CellColumn(int row) { return row < kFirstPage2Row ? 52 + 8 * (row - 6) : 52 + 8 * (row - 9); }

int ValueColour(int value) { return value == kUnchanged ? console::kWhite : console::kRed; }

void ShowPageHeader(console::Console& console, bool page2) {
  console.SetColour(console::kCyan);
  console.LocateRowColumn(7, kPageHeaderColumn);
  console.Print(page2 ? kPage2Row7 : kHeaderRow7.substr(kPageHeaderColumn - 1));
  console.LocateRowColumn(8, kPageHeaderColumn);
  console.Print(page2 ? kPage2Row8 : kHeaderRow8.substr(kPageHeaderColumn - 1));
}

// The three columns of page 1 (rows 6-8) or page 2 (rows 9-11) that the two
// pages share.
void ShowPageValues(console::Console& console, const ParameterModel& model, int firstRow) {
  for (int p = 1; p <= kParts; ++p)
    for (int r = firstRow; r < firstRow + 3; ++r) {
      const int value = model.Value(r, p);
      console.SetColour(ValueColour(value));
      console.LocateRowColumn(8 + p, CellColumn(r));
      console.PrintUsing("###", value);
    }
  console.SetColour(console::kWhite);
}

}  // namespace

void ShowPart1Header(console::Console& console, const ParameterModel&) {
  const auto& roles = console.Roles();
  console.FilledBox(6, 98, 598, 128, roles.colRhythm);
  for (const int x : {80, 248, 384}) console.Box(x, 98, x + 1, 128, roles.colPanel);
  console.SetColour(console::kCyan);
  console.LocateRowColumn(7, 1);
  console.Print(kHeaderRow7);
  console.LocateRowColumn(8, 1);
  console.Print(kHeaderRow8);
  for (int p = 1; p <= kParts; ++p) {
    console.LocateRowColumn(8 + p, 1);
    console.PrintUsing(" ##", p);
    // The tone names of the Part2 screen stand in columns 5-18; the values
    // cover 11 on, the rest is cleared here (column 4 keeps the part's mark).
    console.LocateRowColumn(8 + p, 5);
    console.Print("      ");
  }
}

void ShowPart1Values(console::Console& console, const ParameterModel& model, bool markChanged) {
  for (int p = 1; p <= kParts; ++p)
    for (int r = 1; r <= Row::Release; ++r) {
      const int value = model.Value(r, p);
      console.SetColour(markChanged ? ValueColour(value) : console::kWhite);
      console.LocateRowColumn(8 + p, 3 + 8 * r);
      console.PrintUsing(" ###   ", value);
    }
  console.SetColour(console::kWhite);
}

Part1Screen::Part1Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
                         ScreenHost& host)
    : console_(console), model_(model), sendPath_(sendPath), host_(host) {}

ScreenEnd Part1Screen::Run() {
  model_.currentRow = 1;
  ShowPart1Header(console_, model_);
  ShowPart1Values(console_, model_, true);
  pending_.clear();
  for (;;) {
    ShowPart1Cell(console::kYellow);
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
          PrintCell(model_.currentPart, model_.currentRow, console::kWhite);
          return ScreenEnd::Key;
        }
        break;
      }
    }
  }
}

void Part1Screen::PrintCell(int part, int row, int colour) {
  const int value = model_.Value(row, part);
  if (colour == console::kYellow)
    console_.SetColourPair(0, console::kYellow);
  else
    console_.SetColour(ValueColour(value));
  console_.LocateRowColumn(8 + part, CellColumn(row));
  console_.PrintUsing("###", value);
  console_.SetColour(console::kWhite);
}

void Part1Screen::ShowPart1Cell(int colour) {
  PrintCell(model_.currentPart, model_.currentRow, colour);
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  if (pending_.empty()) DrawPartGraph(console_, model_);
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
  if (!SendDeferredBy(pending_)) sendPath_.SendParameter(model_.currentRow, model_.currentPart);
}

void Part1Screen::MoveRow(int delta) {
  ShowPart1Cell(console::kWhite);
  int row = model_.currentRow + delta;
  if (row == kFirstPage2Row && delta > 0) {
    ShowPageHeader(console_, true);
    ShowPageValues(console_, model_, kFirstPage2Row);
  } else if (row == Row::Release && delta < 0) {
    ShowPageHeader(console_, false);
    ShowPageValues(console_, model_, Row::Attack);
  } else if (row > kLastRow) {
    row = kFirstPage2Row;
  } else if (row < 1) {
    row = Row::Release;
  }
  model_.currentRow = row;
}

void Part1Screen::MovePart(int delta) {
  ShowPart1Cell(console::kWhite);
  model_.currentPart = (model_.currentPart - 1 + delta + kParts) % kParts + 1;
}

void Part1Screen::RestoreDefault() {
  const int row = model_.currentRow;
  if (row == kLastRow) {
    console_.Beep();
    return;
  }
  model_.Value(row, model_.currentPart) = model_.Value(row, kDefaultColumn);
  sendPath_.SendParameter(row, model_.currentPart);
}

}  // namespace tavlo::params
