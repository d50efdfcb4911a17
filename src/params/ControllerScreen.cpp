/*
 * Runs the Part2 editing screen as a key loop over seven rows of values for sixteen parts. The key
 * handlers share the current row, part, solo and port state in ParameterModel. A stepped or
 * directly set value is stored there first, then offered to the player's controller table, and
 * then drawn as bars and sent through SendPath. One key may be read ahead into pending_, which the
 * loop hands to its next WaitKey. Solo changes only the volumes that are sent, so the model keeps
 * the full values.
 */
#include "params/ControllerScreen.h"

#include <array>

#include "host/PlayerProtocol.h"
#include "params/ControllerTable.h"
#include "params/EditingRules.h"
#include "params/PartGraph.h"
#include "params/PendingKey.h"

namespace tavlo::params {

namespace {

constexpr int kFirstRow = kFirstPart2Row;
constexpr int kLastRow = kLastPart2Row;

namespace Protocol = host::PlayerProtocol;
constexpr uint16_t kWriteBackVersion = Protocol::Version::kWriteBack;
constexpr uint16_t kTwoPortVersion = Protocol::Version::kTwoPorts;
constexpr int kFollowCacheFirst = 0, kFollowCacheLast = 96;

// The controller tables of rows 12-17, by their one-port bases.
constexpr std::array<int, 6> kRowTables = {Protocol::Table::kProgram, Protocol::Table::kVolume,
                                           Protocol::Table::kPan,     Protocol::Table::kReverb,
                                           Protocol::Table::kChorus,  Protocol::Table::kBankHigh};

constexpr int kVelocityStep = 5;

// Channels 0-15 count as on. The off setting 16 and any stray value are refused, so none of them
// is used to work out a table offset.
bool ChannelOn(const ParameterModel& model, int part) {
  return model.Channel(part) >= 0 && model.Channel(part) < Row::ChannelOff;
}

}  // namespace

Part2Screen::Part2Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
                         ScreenHost& host)
    : EditingScreen(console, model, sendPath, host) {}

ScreenEnd Part2Screen::Run() {
  const uint16_t version = host_.PlayerVersionWord();
  playerPorts_ = version >= kTwoPortVersion ? 2 : 1;
  host_.MarkFollowCacheUnseen(kFollowCacheFirst, kFollowCacheLast);
  model_.currentRow = kFirstRow;
  ShowPart2Header(console_, model_, host_);
  DrawBars(true);
  pending_.clear();
  for (;;) {
    ShowCell(CellStyle::Highlighted);
    const int code = console_.WaitKey(pending_);
    // Read after the key arrives, so SHIFT counts as it stands when the key is handled.
    const int step = StepSize(model_, console_);
    switch (code) {
      case console::Key::RollUp:
        StepValue(step);
        break;
      case console::Key::RollDown:
        StepValue(-step);
        break;
      case console::Key::Up:
        MovePart(-1);
        break;
      case console::Key::Down:
        MovePart(1);
        break;
      case console::Key::Right:
        MoveRow(1);
        break;
      case console::Key::Left:
        MoveRow(-1);
        break;
      case console::Key::HomeClr:
        RestoreDefault();
        break;
      case '[':
        StepSampleVelocity(kVelocityStep);
        break;
      case ']':
        StepSampleVelocity(-kVelocityStep);
        break;
      case '/':
        ToggleSolo();
        break;
      case console::Key::Tab:
        // TAB belongs to this screen: it chooses the player port, and with
        // one port it does nothing here.
        if (playerPorts_ == 2) TogglePort();
        break;
      default: {
        // Flag 0: no digit display on this screen.
        if (CommonKeysEndScreen(host_, console_, 0, pending_)) {
          ShowCell(CellStyle::Plain);
          return ScreenEnd::Key;
        }
        break;
      }
    }
  }
}

bool Part2Screen::SetHighlightedValue(int value) {
  if (!SetPartValue(model_, console_, model_.currentPart, model_.currentRow, value)) return true;
  WriteBack();
  DrawBars(false);
  // The value is read back from the model because SetPartValue may have limited it: 200 asked for
  // where the maximum is 127 goes out as 127.
  sendPath_.SendChannelParameter(model_.currentPart, model_.currentRow,
                                 model_.Value(model_.currentRow, model_.currentPart));
  return true;
}

void Part2Screen::ShowModel() {
  ShowPart2Header(console_, model_, host_);
  DrawBars(true);
}

void Part2Screen::ShowCell(CellStyle style) {
  ShowPart2Cell(console_, model_, model_.currentPart, model_.currentRow, style);
}

void Part2Screen::DrawBars(bool reset) { DrawPartBars(console_, model_, model_.currentRow, reset); }

void Part2Screen::StepValue(int delta) {
  const int value = StepPartValue(model_, console_, delta);
  model_.Value(model_.currentRow, model_.currentPart) = static_cast<int16_t>(value);
  WriteBack();
  // A key already read ahead must not be overwritten, so the keyboard is polled only when none is
  // held.
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  // The model and the player already have the value here; when the waiting key defers the send,
  // only the bars and the message are skipped.
  if (SendDeferredBy(pending_)) return;
  DrawBars(false);
  sendPath_.SendChannelParameter(model_.currentPart, model_.currentRow, value);
}

void Part2Screen::WriteBack() {
  WriteBackToPlayer(host_, model_, model_.currentPart, model_.currentRow);
}

// The player keeps its own copy of the controller state; a recent one takes
// the edited value so that its monitor does not report the old one back.
void WriteBackToPlayer(ScreenHost& host, const ParameterModel& model, int part, int row) {
  const uint16_t version = host.PlayerVersionWord();
  // A player of exactly kWriteBackVersion is still refused. The row test also keeps the index into
  // kRowTables within 0-5, as bend range, row 18, has no table there.
  if (version <= kWriteBackVersion || row < kFirstRow || row > Row::Bank || !ChannelOn(model, part))
    return;
  const int ports = version >= kTwoPortVersion ? 2 : 1;
  // Row 12 gives index 0, the program table, and row 17 gives index 5, the bank table. The bases
  // are for one port, so the port count and the chosen port go in as well.
  const int offset = Protocol::Table::EntryOffset(kRowTables[row - kFirstRow], model.Channel(part),
                                                  ports, model.portB);
  host.WritePlayerController(offset, static_cast<uint8_t>(model.Value(row, part)));
}

void Part2Screen::SendSoloVolume(int part, bool reduced) {
  // The full volume comes from the model, which is not changed here, so leaving solo can send it
  // again. The division drops the remainder: 100 goes out as 33.
  const int full = model_.Value(Row::Volume, part);
  sendPath_.SendChannelParameter(part, Row::Volume, reduced ? full / 3 : full);
}

void Part2Screen::MovePart(int delta) {
  // In solo the part being left drops to a third before currentPart changes, and the part arrived
  // at is raised to full afterwards, so the full volume follows the cursor.
  if (model_.soloMode) SendSoloVolume(model_.currentPart, true);
  ShowCell(CellStyle::Plain);
  // Parts count from 1, so the sum is done from 0 and kParts keeps it from going negative: up from
  // part 1 gives (0 - 1 + 16) % 16 + 1 = 16.
  model_.currentPart = (model_.currentPart - 1 + delta + kParts) % kParts + 1;
  if (model_.soloMode) SendSoloVolume(model_.currentPart, false);
}

void Part2Screen::MoveRow(int delta) {
  ShowCell(CellStyle::Plain);
  int row = model_.currentRow + delta;
  // The rows wrap round at both ends: right from 18 goes to 12, and left from 12 goes to 18.
  if (row > kLastRow) row = kFirstRow;
  if (row < kFirstRow) row = kLastRow;
  model_.currentRow = row;
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  // With another key waiting the bars are not redrawn, so moving quickly across rows does not draw
  // each one on the way.
  if (pending_.empty()) DrawBars(true);
}

void Part2Screen::RestoreDefault() {
  const int row = model_.currentRow;
  const int value = model_.Value(row, kDefaultColumn);
  model_.Value(row, model_.currentPart) = static_cast<int16_t>(value);
  sendPath_.SendChannelParameter(model_.currentPart, row, value);
  DrawBars(true);
}

void Part2Screen::StepSampleVelocity(int delta) {
  const int stepped = model_.sampleVelocity + delta;
  // Beeps at either end. 125 + 5 = 130 is first held to 127 and then set to 125 below, while 3 - 5
  // = -2 stops at 0.
  int velocity = ClampWithBeep(console_, stepped, 0, 127);
  // A step past the top comes back to 125, the last step of 5 below it.
  if (stepped > 127) velocity = 125;
  model_.sampleVelocity = velocity;
  console_.SetColour(console::kYellow);
  console_.LocateRowColumn(7, 43);
  console_.PrintUsing("###", velocity);
  console_.SetColour(console::kWhite);
}

// Turning solo on plays every other part at a third of its volume; turning
// it off gives every part its own volume back.
void Part2Screen::ToggleSolo() {
  const bool on = !model_.soloMode;
  // The current part is reduced with the rest when solo goes on, and the later full-volume message
  // for it overrides that.
  for (int p = 1; p <= kParts; ++p) SendSoloVolume(p, on);
  model_.soloMode = on;
  if (on) SendSoloVolume(model_.currentPart, false);  // the soloed part at full volume
  // White as the cell display leaves it (the message echo changed it).
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(7, 66);
  console_.Print(on ? "SOLO" : "    ");
}

void Part2Screen::TogglePort() {
  model_.portB = !model_.portB;
  // The follow cache is marked unseen as at the start of Run, because what was noted for one port
  // says nothing about the other.
  host_.MarkFollowCacheUnseen(kFollowCacheFirst, kFollowCacheLast);
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(7, 10);
  console_.Print(model_.portB ? "[B]" : "[A]");
}

}  // namespace tavlo::params
