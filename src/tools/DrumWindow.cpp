/*
 * Shows and edits the drum values of the model in a popup list that scrolls under a fixed cursor
 * row. Run handles one key at a time: it moves the list or the column, changes the value under the
 * cursor or plays its note, and then redraws. A changed value is stored in the model first and the
 * message is built from there. Keys that SetValue or Redraw read ahead wait in pending_ for the
 * next pass, which lets a run of keys skip painting and sending in between.
 */
#include "tools/DrumWindow.h"

#include <algorithm>
#include <array>

#include "midi/MessageText.h"
#include "params/EditingRules.h"
#include "params/ModelAddresses.h"
#include "params/PendingKey.h"
#include "params/ToneNames.h"
#include "params/ValueMessages.h"
#include "tools/SunkenFrame.h"

namespace tavlo::tools {

namespace {

constexpr int kRhythmPart = 10;
constexpr int kColumns = 5;
constexpr int kPitchColumn = 4, kPanColumn = 1;
constexpr int kRows = 10, kFirstRow = 11, kCursorRow = 16, kLastRow = 21;
constexpr int kLastValueNote = params::kFirstDrumNote + 61;  // 88
constexpr int kScreenFlag = 100;
constexpr int kCentre = 64;
constexpr int kVelocity = 100;
// Drum map 1 address 41 0p nn: p by column (level, pan, reverb, chorus, pitch).
constexpr std::string_view kTitle = "♪♪  Drums Setup Parameter View Window (MAP1)     ♪♪";
constexpr std::string_view kHeading = "  [&            &]  Level Pan  Rev Chor Pitch             ";
// The longest bar, for 127, is (1016 + 5) / 10 = 102 pixels and ends at 557, still inside the
// right edge.
constexpr int kBarLeft = 455, kBarRight = 558;

// 0.8 x value, to the nearest pixel (0.8 x v never ends in .5).
int BarLength(int value) { return (8 * value + 5) / 10; }

// Pitch is stored 64-centred and shown as the shift.
int Shown(int column, int value) { return column == kPitchColumn ? value - kCentre : value; }

}  // namespace

DrumWindow::DrumWindow(console::Console& console, params::ParameterModel& model,
                       midi::SendPath& sendPath, params::ScreenHost& host)
    : EditingScreen(console, model, sendPath, host) {}

// The index holds because Run keeps the top note within 22 to 83: the cursor, five rows further
// down, then stays on notes 27 to 88, entries 0 to 61. Wider scroll limits would need a check
// here.
uint8_t& DrumWindow::CursorValue() {
  return model_.DrumValues[static_cast<size_t>(CursorNote() - params::kFirstDrumNote)]
                          [static_cast<size_t>(column_)];
}

params::ScreenEnd DrumWindow::Run() {
  // The window's cursor is on part 10, row 1, for the keys it shares with
  // the screens (test notes, the keyboard, HELP's /n) and the monitor's note
  // list; closing it puts the cursor back on the part it was on.
  model_.currentRow = 1;
  const int previousPart = model_.currentPart;
  model_.currentPart = kRhythmPart;
  column_ = 0;
  pending_.clear();
  params::BuildDrumNoteNames(model_);
  console_.OpenPopup(console::Sjis(kTitle), kLastRow);
  DrawSunkenFrame(console_, 103, 240, 568, 256);  // the cursor row
  Redraw();
  console_.SetColour(console::kCyan);
  console_.LocateRowColumn(kLastRow, 13);
  console_.PrintUsing(kHeading,
                      params::DrumKitName(model_.names.drumKitList,
                                          model_.Value(params::Row::Program, kRhythmPart)));
  // The song's drum setup shows as it is played.
  host_.OnModuleCells([this](const std::vector<params::ModelCell>& cells) {
    // One redraw covers the whole list, so the first drum cell is enough.
    for (const params::ModelCell& cell : cells)
      if (cell.table == params::ModelCell::Table::Drum) return Redraw();
  });
  for (;;) {
    model_.drumWindowTopNote = topNote_;
    const int code = console_.WaitKey(pending_);
    const int step = params::StepSize(model_, console_);
    const int value = CursorValue();
    switch (code) {
      case console::Key::Up:
        topNote_ = std::max(topNote_ - 1, kFirstTopNote);
        break;
      case console::Key::Down:
        topNote_ = std::min(topNote_ + 1, kLastTopNote);
        break;
      case console::Key::RollUp:
        SetValue(value + step);
        break;
      case console::Key::RollDown:
        SetValue(value - step);
        break;
      case console::Key::Right:
        column_ = (column_ + 1) % kColumns;
        break;
      case console::Key::Left:
        column_ = (column_ + kColumns - 1) % kColumns;
        break;
      case console::Key::Return:
        PlayNote();
        break;
      case console::Key::HomeClr:
        // The same 64 goes into whichever column is chosen; in the pitch column it shows as 0, no
        // shift.
        SetValue(kCentre);
        break;
      case console::Key::Esc:
        Close(previousPart);
        return params::ScreenEnd::Done;
      default:
        if (params::CommonKeysEndScreen(host_, console_, kScreenFlag, pending_)) {
          Close(previousPart);
          return params::ScreenEnd::Key;
        }
        break;
    }
    Redraw();
  }
}

// Unlike SetValue, this sends at once, without looking for a following key, and leaves the redraw
// to its caller.
bool DrumWindow::SetHighlightedValue(int value) {
  if (CursorNote() < params::kFirstDrumNote || CursorNote() > kLastValueNote) return false;
  CursorValue() = static_cast<uint8_t>(params::ClampWithBeep(console_, value, 0, 127));
  Send();
  return true;
}

void DrumWindow::SetValue(int value) {
  value = std::clamp(value, 0, 127);
  CursorValue() = static_cast<uint8_t>(value);
  // A key already waiting is kept, as reading another over it would lose it. When the send is put
  // off, the model holds the new value already, so the next value key counts on from it.
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  // Only a run of value keys waits for its last value.
  if (params::SendDeferredBy(pending_)) return;
  Send();
}

void DrumWindow::Send() {
  sendPath_.SendMessageWithId(
      params::DrumValueMessage(model_, CursorNote() - params::kFirstDrumNote, column_));
}

void DrumWindow::PlayNote() {
  const int channel = model_.Channel(kRhythmPart);
  if (channel < 0 || channel >= params::Row::ChannelOff) return;
  const std::array<uint8_t, 3> bytes = {static_cast<uint8_t>(0x90 + channel),
                                        static_cast<uint8_t>(CursorNote()), kVelocity};
  sendPath_.SendBytes(bytes);
}

// With a key waiting nothing is painted: Run handles that key next and comes back here unless the
// window closes, so the list catches up when the keys stop.
void DrumWindow::Redraw() {
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  if (!pending_.empty()) return;
  console_.ResetViewport();
  const console::ColourRoles& roles = console_.Roles();
  for (int i = 0; i < kRows; ++i) {
    const int note = topNote_ + i;
    const int row = kFirstRow + i;
    const int y = 16 * row - 8;
    console_.SetColour(console::kWhite);
    console_.LocateRowColumn(row, 13);
    console_.PrintUsing(" ### ", note);
    const std::string& name = model_.DrumNoteNames[static_cast<size_t>(note)];
    console_.SetColour(!name.empty() && name[0] == '*' ? console::kCyan : console::kWhite);
    // The first character of a name only chooses the colour and is not printed. The test for an
    // empty name is needed because substr(1) throws on one.
    console_.PrintUsing("&             &",
                        name.empty() ? std::string_view() : std::string_view(name).substr(1));
    if (note < params::kFirstDrumNote || note > kLastValueNote) {
      // As wide as the five values, 4 + 4 x 5 characters, to wipe what scrolled away. With the top
      // note at 22 this applies to notes 22 to 26.
      console_.Print(std::string(24, ' '));
      console_.Box(kBarLeft, y, kBarRight, y - 1, roles.colRhythm);
      continue;
    }
    const auto& values = model_.DrumValues[static_cast<size_t>(note - params::kFirstDrumNote)];
    console_.SetColour(console::kYellow);
    console_.PrintUsing(" ###", values[0]);
    for (int column = 1; column < kColumns; ++column)
      console_.PrintUsing("  ###", Shown(column, values[static_cast<size_t>(column)]));
    if (values[kPanColumn] == 0) {
      console_.LocateRowColumn(row, 39);
      console_.Print("RND");
    }
    // The bar follows the stored value of the cursor's column, so a pitch shift of 0 still reaches
    // 455 + 51 = 506. The second box wipes the rest of a longer bar drawn before.
    const int end = kBarLeft + BarLength(values[static_cast<size_t>(column_)]);
    console_.Box(kBarLeft, y, end, y - 1, roles.colGroupB);
    console_.Box(end, y - 1, kBarRight, y, roles.colPanel);
  }
  console_.SetColour(console::kBlack);
  // Printed after the loop, over the yellow number at the same place; the columns start at 34, 39,
  // 44, 49 and 54.
  console_.LocateRowColumn(kCursorRow, 34 + 5 * column_);
  console_.PrintUsing("###", Shown(column_, CursorValue()));
}

// Both ways out of Run come through here. The callback has to go because it holds this window and
// would draw the list over the screen that follows.
void DrumWindow::Close(int part) {
  host_.OnModuleCells({});
  console_.RestoreTextPage();
  console_.SetColour(console::kWhite);
  console_.ResetViewport();
  console_.FilledBox(96, 142, 576, 338, console_.Roles().colPanel);
  model_.drumWindowTopNote = params::ParameterModel::kNoDrumWindow;
  model_.currentPart = part;
}

}  // namespace tavlo::tools
