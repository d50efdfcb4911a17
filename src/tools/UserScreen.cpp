/*
 * Shows the user's parameter page and edits it with the keys. Run reads the page and loops over
 * keys; a changed value goes through Send, which transmits it and applies the same message to the
 * model, while ShowModel carries values from the model back to the rows. row.value is what is on
 * show, and partValues keeps a per-part row's values for the other parts. ChangePart must
 * therefore store the shown values before it switches.
 */
#include "tools/UserScreen.h"

#include <algorithm>
#include <vector>

#include "gs/GsMemory.h"
#include "params/EditingRules.h"
#include "params/GsModelUpdate.h"
#include "params/ModelAddresses.h"
#include "params/PendingKey.h"
#include "params/ScreenCell.h"

namespace tavlo::tools {

namespace {

constexpr int kSectionSize = 31;
constexpr int kFirstRow = 7, kLastRow = 24;
// Row r stands on screen row r + 8; the headings take rows 7 and 8.
constexpr int kRowOffset = 8;
constexpr int kValueColumn = 75, kBlockColumn = 6;
// Eighteen lines: two headings and at most sixteen parameter rows, the last on screen row 24.
constexpr size_t kShownLines = kLastRow - kFirstRow + 1;

}  // namespace

UserScreen::UserScreen(console::Console& console, params::ParameterModel& model,
                       midi::SendPath& sendPath, params::ScreenHost& host)
    : EditingScreen(console, model, sendPath, host) {}

params::ScreenEnd UserScreen::Run() {
  std::vector<std::string> lines(kSectionSize);
  const int count = host_.GetSectionLines("user ", lines);
  page_ = ReadUserPage(lines, count, kShownLines);
  console_.OpenPopup("", kLastRow);
  console_.SetColour(console::kCyan);
  for (size_t i = 0; i < page_.shown.size(); ++i) {
    console_.LocateRowColumn(kFirstRow + static_cast<int>(i), 1);
    console_.PrintUsing(std::string("&") + std::string(78, ' ') + "&", page_.shown[i]);
  }
  // Plain values first; the loop below highlights the cursor row at the start of each pass, which
  // also restores the highlight after a part change.
  for (int row = 1; row <= RowCount(); ++row) ShowValue(row, false);
  row_ = 1;
  // A key left from earlier use must not act on the new page.
  pending_.clear();
  for (;;) {
    if (RowCount() > 0) ShowValue(row_, true);
    // Send may have read a key ahead into pending_; it is taken up here and not lost.
    const int code = console_.WaitKey(pending_);
    const int step = params::StepSize(model_, console_);
    if (code == console::Key::Esc) break;
    // Without rows only ESC works: the other keys lead to Current(), which needs a row to refer
    // to.
    if (RowCount() == 0) continue;
    switch (code) {
      case console::Key::RollUp:
        StepValue(step);
        break;
      case console::Key::RollDown:
        StepValue(-step);
        break;
      case console::Key::Up:
        MoveRow(-1);
        break;
      case console::Key::Down:
        MoveRow(1);
        break;
      case console::Key::Right:
        ChangePart(1);
        break;
      case console::Key::Left:
        ChangePart(-1);
        break;
      case console::Key::Vf1:
      case console::Key::Vf2:
      case console::Key::ShiftF9: {
        // Undo, redo and A/B; the window keeps no other common key.
        int flag = 100;
        host_.CommonKeys(flag);
        break;
      }
      default:
        break;
    }
  }
  Close();
  return params::ScreenEnd::Done;
}

// A heading row shows no value; with the cursor on it the highlight is blank.
void UserScreen::ShowValue(int row, bool highlighted) {
  const UserRow& r = page_.rows[static_cast<size_t>(row - 1)];
  const params::CellStyle style =
      highlighted ? params::CellStyle::Highlighted : params::CellStyle::Plain;
  if (r.selectable) {
    params::PrintCell(console_, row + kRowOffset, kValueColumn, "###", r.value, style);
  } else if (highlighted) {
    // Three blanks match the width of the "###" field. White is set again so that the highlight
    // does not carry over into later text.
    params::SetCellStyle(console_, style);
    console_.LocateRowColumn(row + kRowOffset, kValueColumn);
    console_.Print("   ");
    console_.SetColour(console::kWhite);
  }
}

// A value set outright beeps when it is out of range, whereas StepValue stops at the limit
// silently.
bool UserScreen::SetHighlightedValue(int value) {
  UserRow& row = Current();
  if (!row.selectable) return false;
  row.value = params::ClampWithBeep(console_, value, row.Lowest(), row.Highest());
  Send();
  return true;
}

void UserScreen::StepValue(int delta) {
  UserRow& row = Current();
  if (!row.selectable) return;
  // With a highest value of 127, a step of 10 from 126 gives 127. At the limit the value stays,
  // but Send still runs.
  if (delta > 0)
    row.value = std::min(row.value + delta, row.Highest());
  else
    row.value = std::max(row.value + delta, row.Lowest());
  Send();
}

// A heading row is passed over once; the second of two stops the cursor.
void UserScreen::MoveRow(int delta) {
  if (Current().selectable) {
    ShowValue(row_, false);
  } else {
    console_.SetColour(console::kWhite);
    console_.LocateRowColumn(row_ + kRowOffset, kValueColumn);
    console_.Print("   ");
  }
  row_ += delta;
  // The range is tested before Current(), since row_ may just have left the page. With sixteen
  // rows, moving down from 15 past a heading in 16 gives 17, which wraps to 1.
  if (row_ >= 1 && row_ <= RowCount() && !Current().selectable) row_ += delta;
  if (row_ < 1) row_ = RowCount();
  if (row_ > RowCount()) row_ = 1;
}

void UserScreen::ChangePart(int delta) {
  // Must come before currentPart changes, or the shown values would be stored under the new part.
  for (UserRow& row : page_.rows)
    if (row.perPart) row.partValues[static_cast<size_t>(model_.currentPart)] = row.value;
  // Parts do not wrap: left at part 1 and right at part 16 stay where they are.
  model_.currentPart = std::clamp(model_.currentPart + delta, 1, params::kParts);
  const char block = sendPath_.Templates().BlockDigit(model_.currentPart);
  for (int r = 1; r <= RowCount(); ++r) {
    UserRow& row = page_.rows[static_cast<size_t>(r - 1)];
    if (!row.perPart) continue;
    console_.SetColour(console::kYellow);
    console_.LocateRowColumn(r + kRowOffset, kBlockColumn);
    // Page lines are printed from column 1, so screen column 6 is the line's own column 6 and the
    // digit covers its "n".
    console_.Print(std::string(1, block));
    row.value = row.partValues[static_cast<size_t>(model_.currentPart)];
    ShowValue(r, false);
  }
}

void UserScreen::Send() {
  // Looks for a waiting key only when none is held, as a second read would overwrite the first.
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  // A deferred value stays in the row and on screen, but neither the module nor the model gets it
  // in this call.
  if (params::SendDeferredBy(pending_)) return;
  const UserRow& row = Current();
  const auto address = row.ModuleAddress(sendPath_.Templates().BlockDigit(model_.currentPart));
  // A row whose columns hold no valid address can be stepped on screen but sends nothing.
  if (!address) return;
  const std::array<uint8_t, 1> data = {static_cast<uint8_t>(row.value)};
  const midi::MessageText text = midi::DataSetText(gs::Model::Gs, *address, data);
  sendPath_.SendMessageWithId(text);
  // A row at the address of one of the model's values sets that value too,
  // so that the screens show what the module holds (and undo finds it).
  gs::GsMemory memory;
  params::ApplyGsMessage(memory, model_, midi::TextToBytes(text));
}

// Rows at the address of a model's value show it as it is now.
void UserScreen::ShowModel() {
  for (int r = 1; r <= RowCount(); ++r) {
    UserRow& row = page_.rows[static_cast<size_t>(r - 1)];
    const auto address = row.ModuleAddress(sendPath_.Templates().BlockDigit(model_.currentPart));
    if (!row.selectable || !address) continue;
    const auto cell = params::CellAt(gs::Model::Gs, *address, model_.currentPart);
    if (!cell) continue;
    // The row's own limits apply to what is shown; the model keeps its value even when it lies
    // outside them.
    row.value = std::clamp(params::ValueOf(model_, *cell), row.Lowest(), row.Highest());
    // Keeps the stored value for this part in step with the one shown. Rows that match no model
    // value were skipped above and keep theirs.
    if (row.perPart) row.partValues[static_cast<size_t>(model_.currentPart)] = row.value;
    ShowValue(r, r == row_);
  }
}

void UserScreen::Close() {
  console_.ResetViewport();
  const console::ColourRoles& roles = console_.Roles();
  // Repaints the area in the desk and panel colours, so nothing of the page's graphics remains.
  console_.DrawPanel(2, 96, 637, 384, roles.colDesk, roles.colPanel);
  console_.RestoreTextPage();
}

}  // namespace tavlo::tools
