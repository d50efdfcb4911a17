/*
 * Runs the screen that edits the controller depths and the scale tuning of the current part. Run
 * handles one key per pass: it moves the cursor held in row_ and column_, or changes a value
 * through SendPatchControl, SendTestLevel or LoadTemperament, and then redraws the column. These
 * methods write PatchControlTable as well as sending, and the drawing reads only from the model,
 * so screen and table agree. A key read ahead while sending waits in pending_ for the next pass.
 */
#include "params/PatchScreen.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "midi/MessageText.h"
#include "params/EditingRules.h"
#include "params/ModelAddresses.h"
#include "params/PendingKey.h"
#include "params/ScreenCell.h"
#include "params/Temperaments.h"
#include "params/ValueMessages.h"

namespace tavlo::params {

namespace {

constexpr int kColumns = 7;
constexpr int kTemperaments = 5;
constexpr int kFirstRow = 11, kLastRow = 23;
// These meanings hold for the six controller columns only. In the scale tuning column the same
// rows are the notes C and C#.
constexpr int kTestLevelRow = 0, kPitchRow = 1;
constexpr int kLowestPitch = 40, kHighestPitch = 88;  // -24 .. +24 semitones
constexpr int kRunaway = 10;  // a test level pushed past 127 starts again here
constexpr int kPauseWaits = 30;
constexpr int kScreenFlag = 100;
constexpr int kSectionSize = 9;

constexpr std::string_view kTitle = "   ♪♪   PATCH PARAMETERS Setting by Part    ♪♪";
constexpr std::array<std::string_view, kColumns> kColumnNames = {
    "Modulation", "Bending", "ChPress.", "PolyKeyPrs", "CC1(#16)", "CC2(#17)", "音律設定"};
constexpr std::array<std::string_view, kPatchRows> kRowLabels = {
    "[Efect Level]",   "PITCH  (semitone)", "TVF CUTOFF (cent)", "AMPLITUDE  (%)",
    "LFO1 RATE  (Hz)", "     PITCH (cent)", "     TVF   (cent)", "     TVA   (%)",
    "LFO2 RATE  (Hz)", "     PITCH (cent)", "     TVF   (cent)", "     TVA   (%)"};
constexpr std::array<std::string_view, kPatchRows> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                 "F#", "G",  "G#", "A",  "A#", "B"};

// Display range of each row, and of the scale tuning (index 12).
struct Range {
  int minimum, maximum;
};
// The stored 0-127 is spread linearly over the range, so 0 shows the minimum and 127 the maximum.
constexpr std::array<Range, kPatchRows + 1> kRanges = {{{0, 127},
                                                        {-64, 63},
                                                        {-9600, 9600},
                                                        {-100, 100},
                                                        {-10, 10},
                                                        {0, 600},
                                                        {0, 2400},
                                                        {0, 100},
                                                        {-10, 10},
                                                        {0, 600},
                                                        {0, 2400},
                                                        {0, 100},
                                                        {-64, 63}}};

// The added 5 rounds the tenths: 0 gives 456, 64 gives 456 + 517 / 10 = 507, and 127 gives 558.
int BarEnd(int value) { return 456 + (8 * value + 5) / 10; }  // 0.8 x value, nearest pixel

}  // namespace

PatchScreen::PatchScreen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
                         ScreenHost& host)
    : EditingScreen(console, model, sendPath, host) {}

ScreenEnd PatchScreen::Run() {
  std::vector<std::string> lines(kSectionSize);
  const int count = host_.GetSectionLines("onrit", lines);
  ReadTemperaments(lines, count, model_.Temperaments);
  column_ = 0;
  row_ = 0;
  console_.OpenPopup(console::Sjis(kTitle), kLastRow);
  console_.FilledBox(104, 172, 236, 228, console_.Roles().colBar);
  for (int row = kFirstRow; row < kFirstRow + kPatchRows; ++row) {
    console_.LocateRowColumn(row, 64);
    console_.Print("|");
  }
  console_.LocateRowColumn(kLastRow, 15);
  console_.Print("[<][>][^][v] [[][]]");
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(12, 15);
  console_.Print("Part: ");
  console_.PrintNumber(model_.currentPart);
  ShowLabels();
  ShowValues();
  // The song's controller assignment and scale tuning show as they are played.
  host_.OnModuleCells([this](const std::vector<ModelCell>& cells) {
    // One matching cell is enough, since ShowValues redraws the whole column.
    for (const ModelCell& cell : cells)
      if (cell.table == ModelCell::Table::PatchControl) return ShowValues();
  });
  // column_ is 0 here, so this zeroes the modulation level, both in the table and on the part's
  // channel.
  SendTestLevel(0);
  pending_.clear();
  model_.currentRow = 1;

  for (;;) {
    const int code = console_.WaitKey(pending_);
    const int step = StepSize(model_, console_);
    console_.ResetViewport();
    // Both are read before the key is handled, so a step starts from the cell that is highlighted
    // now.
    const int value = model_.PatchControlTable[row_][column_];
    const int level = model_.PatchControlTable[kTestLevelRow][column_];
    switch (code) {
      case console::Key::Up:
        // Adding kPatchRows first keeps the sum from going negative: from row 0 this gives 11 % 12
        // = 11, the bottom row.
        row_ = (row_ + kPatchRows - 1) % kPatchRows;
        break;
      case console::Key::Down:
        row_ = (row_ + 1) % kPatchRows;
        break;
      case console::Key::RollUp:
        SendPatchControl(value + step);
        break;
      case console::Key::RollDown:
        SendPatchControl(value - step);
        break;
      case console::Key::Right:
      case console::Key::Tab:
        column_ = (column_ + 1) % kColumns;
        ShowLabels();
        break;
      case console::Key::Left:
        column_ = (column_ + kColumns - 1) % kColumns;
        ShowLabels();
        break;
      case console::Key::Backspace:
        // In the scale tuning column Backspace and Return both send the tuning again, as
        // SendTestLevel has no test message for it.
        SendTestLevel(0);
        break;
      case console::Key::Return:
        SendTestLevel(level);
        break;
      case console::Key::Esc:
        Close();
        return ScreenEnd::Done;
      case '[':
      case ']': {
        // The sign suits the test level, where "[" raises. LoadTemperament subtracts it, so there
        // "[" steps back.
        const int delta = code == '[' ? 1 : -1;
        if (column_ == kScaleTuningColumn)
          LoadTemperament(delta);
        else
          StepTestLevel(delta);
        ShowLabels();
        break;
      }
      default:
        if (CommonKeysEndScreen(host_, console_, kScreenFlag, pending_)) {
          Close();
          return ScreenEnd::Key;
        }
        break;
    }
    // Redrawn after every key that stays on the screen, which also moves the highlight after a
    // plain cursor key.
    ShowValues();
  }
}

bool PatchScreen::SetHighlightedValue(int value) {
  // The same limits as in SendPatchControl, applied here first through ClampWithBeep; the later
  // clamp then has nothing left to change.
  const bool pitch = column_ < kControlSources && row_ == kPitchRow;
  SendPatchControl(pitch ? ClampWithBeep(console_, value, kLowestPitch, kHighestPitch)
                         : ClampWithBeep(console_, value, 0, 127));
  return true;
}

void PatchScreen::ShowModel() {
  ShowLabels();
  ShowValues();
}

// Stores a value in the highlighted cell and sends it for the current part. Callers may pass a
// value that is out of range, such as 127 plus a step, because it is clamped here.
void PatchScreen::SendPatchControl(int value) {
  const bool pitch = column_ < kControlSources && row_ == kPitchRow;
  value = pitch ? std::clamp(value, kLowestPitch, kHighestPitch) : std::clamp(value, 0, 127);
  // Stored before the check for a waiting key, so a held-back message never costs the model its
  // value.
  model_.PatchControlTable[row_][column_] = static_cast<int16_t>(value);
  // Reads ahead only when no key is waiting already; otherwise the waiting one would be
  // overwritten and lost.
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  if (SendDeferredBy(pending_)) return;
  const midi::MessageText text = column_ == kScaleTuningColumn
                                     ? ScaleTuningMessage(model_, model_.currentPart)
                                     : PatchDepthMessage(model_, row_, column_, model_.currentPart);
  // The test level row has no data set: it is sent as its controller.
  if (!text.empty()) sendPath_.SendMessageWithId(text);
}

// Sends the controller of the current column at the given level, shows the level and stores it in
// the test level row.
void PatchScreen::SendTestLevel(int level) {
  level = std::clamp(level, 0, 127);  // a stored level may come from a file
  if (column_ == kScaleTuningColumn) {
    SendPatchControl(model_.PatchControlTable[row_][column_]);
    return;
  }
  const int channel = model_.Channel(model_.currentPart);
  // A part that receives on no channel sends nothing, but its level is still shown and stored
  // below.
  if (channel >= 0 && channel < Row::ChannelOff) {
    const ControlSourceMessage& source = ControlSourceMessages[static_cast<size_t>(column_)];
    // The low four bits of each status are clear, so adding the channel completes it: 0xB0 on
    // channel 9 becomes 0xB9.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(source.status + channel)};
    // Channel pressure has no first data byte and goes out as two bytes, 0xD0 + channel and the
    // level. The other sources send three.
    if (source.firstData >= 0) bytes.push_back(static_cast<uint8_t>(source.firstData));
    bytes.push_back(static_cast<uint8_t>(level));
    sendPath_.SendBytes(bytes);
  }
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(14, 25);
  console_.PrintUsing("[###]", level);
  model_.PatchControlTable[kTestLevelRow][column_] = static_cast<int16_t>(level);
}

// "[" raises the level, "]" lowers it; then a short pause drops the keys
// that auto-repeat queued meanwhile.
void PatchScreen::StepTestLevel(int delta) {
  int level = model_.PatchControlTable[kTestLevelRow][column_] + delta;
  if (level > 127) level = kRunaway;
  if (level < 0) level = 0;
  SendTestLevel(level);
  for (int i = 0; i < kPauseWaits; ++i) {
    console_.IoWait();
    console_.ReadKeyNoWait();
  }
}

// "]" selects the next temperament, "[" the one before, with wrap-around;
// the whole scale is sent.
void PatchScreen::LoadTemperament(int delta) {
  // "]" arrives as -1 and so adds one: index 4 becomes 5 and wraps to 0. "[" at index 0 gives -1
  // and wraps to 4.
  int index = model_.temperamentIndex - delta;
  if (index < 0) index = kTemperaments - 1;
  if (index >= kTemperaments) index = 0;
  model_.temperamentIndex = index;
  const Temperament& temperament = model_.Temperaments[static_cast<size_t>(index)];
  // Temperament 0 ignores its stored tunings and sets each note to 64, which is shown as 0.
  for (int row = 0; row < kPatchRows; ++row)
    model_.PatchControlTable[row][kScaleTuningColumn] =
        static_cast<int16_t>(index == 0 ? 64 : temperament.tunings[static_cast<size_t>(row)]);
  // Passes the highlighted note's own value, so that cell keeps what was just loaded while the
  // message goes out. This relies on column_ being the scale tuning column, as SendPatchControl
  // writes to the current one.
  SendPatchControl(model_.PatchControlTable[row_][kScaleTuningColumn]);
}

// Draws what depends on the column: its name, the row labels and the temperament list. It must
// follow each change of column_ or temperamentIndex.
void PatchScreen::ShowLabels() {
  const console::ColourRoles& roles = console_.Roles();
  const bool scale = column_ == kScaleTuningColumn;
  if (scale)
    console_.DrawPanel(104, 232, 208, 330, roles.colShadow, roles.colShadow);
  else
    console_.FilledBox(104, 232, 208, 330, roles.colRhythm);
  for (int i = 0; i < kTemperaments; ++i) {
    if (scale && i == model_.temperamentIndex)
      console_.SetColourPair(0, console::kYellow);
    else
      console_.SetColour(console::kWhite);
    console_.LocateRowColumn(16 + i, 15);
    // Outside the scale tuning column empty strings are printed at the same width, which wipes the
    // list of names.
    console_.PrintUsing("&         &",
                        scale ? model_.Temperaments[static_cast<size_t>(i)].name : std::string());
  }
  console_.SetColour(console::kYellow);
  console_.LocateRowColumn(14, 15);
  console_.PrintUsing("&        &", console::Sjis(kColumnNames[static_cast<size_t>(column_)]));
  console_.SetColour(console::kCyan);
  for (int row = 0; row < kPatchRows; ++row) {
    console_.LocateRowColumn(kFirstRow + row, 32);
    const std::string label =
        scale ? "SCALE TUNING " + std::string(kNoteNames[static_cast<size_t>(row)])
              : std::string(kRowLabels[static_cast<size_t>(row)]);
    console_.PrintUsing("&               &", label);
  }
}

void PatchScreen::ShowValues() {
  const console::ColourRoles& roles = console_.Roles();
  for (int row = 0; row < kPatchRows; ++row) {
    const int value = model_.PatchControlTable[row][column_];
    // All twelve notes share the last range, whichever row they stand on.
    const Range range =
        kRanges[static_cast<size_t>(column_ == kScaleTuningColumn ? kPatchRows : row)];
    // The division drops the fraction. Pitch 40 gives 40 * 127 / 127 - 64 = -24; cutoff 64 gives
    // 64 * 19200 / 127 - 9600 = 75.
    const int display = value * (range.maximum - range.minimum) / 127 + range.minimum;
    PrintCell(console_, kFirstRow + row, 52, "#####", display,
              row == row_ ? CellStyle::Highlighted : CellStyle::Plain);
    const int y = 168 + 16 * row;
    console_.Box(456, y, BarEnd(value), y - 1, roles.colGroupB);
    // Repaints the rest of the track up to 559, so a bar that got shorter leaves nothing behind.
    console_.Box(BarEnd(value), y - 1, 559, y, roles.colPanel);
  }
}

void PatchScreen::Close() {
  // The handler holds a pointer to this screen and draws on it, so it is replaced before the popup
  // is taken down. Both ways out of Run pass through here.
  host_.OnModuleCells({});
  console_.RestoreTextPage();
  console_.FilledBox(96, 142, 576, 370, console_.Roles().colPanel);
}

}  // namespace tavlo::params
