/*
 * Edits the system values in a key loop: each pass redraws the fields, waits for a key, then steps
 * the current value, moves the highlight or hands the key to the common handler. The model holds
 * the state: systemField is the current field and systemWorkingValue its value, which is copied to
 * SystemValues before a send or a move. A key read ahead while storing waits in pending_ for the
 * next pass, and can put off the send.
 */
#include "params/SystemScreen.h"

#include "params/EditingRules.h"
#include "params/PendingKey.h"

namespace tavlo::params {

namespace {

constexpr int kFields = 11;
// The follow cache entries of the system values (player monitor).
constexpr int kFollowCacheFirst = 64, kFollowCacheLast = 96;
constexpr int kScreenFlag = 100;

}  // namespace

void ShowSystemField(console::Console& console, const ParameterModel& model, int field) {
  console.Locate(SystemFieldTable[field].position);
  const int value = model.SystemValues[field];
  if (field == kReverbMacro || field == kChorusMacro) {
    // The range test guards the index into the names; the blanks are as wide as a name, to cover
    // the one printed before.
    const auto& names = field == kReverbMacro ? ReverbMacroNames : ChorusMacroNames;
    // A file may have loaded a value that names no macro.
    console.Print(value >= 0 && value < kMacros ? names[static_cast<size_t>(value)]
                                                : std::string(kMacroNameWidth, ' '));
  } else {
    console.PrintUsing("###", value);
  }
}

// Paints over the highlight too, so a screen that has one must draw its current field again
// afterwards.
void ShowSystemFields(console::Console& console, const ParameterModel& model) {
  console.SetColour(console::kWhite);
  for (int field = 0; field < kFields; ++field) ShowSystemField(console, model, field);
}

SystemScreen::SystemScreen(console::Console& console, ParameterModel& model,
                           midi::SendPath& sendPath, ScreenHost& host)
    : EditingScreen(console, model, sendPath, host) {}

// Does not load systemWorkingValue, which must already match the current field on entry: MoveField
// writes it back to the table.
ScreenEnd SystemScreen::Run() {
  pending_.clear();
  for (;;) {
    ShowSystemFields(console_, model_);
    ShowCurrentField(CellStyle::Highlighted);
    host_.MarkFollowCacheUnseen(kFollowCacheFirst, kFollowCacheLast);
    const int code = console_.WaitKey(pending_);
    const int step = StepSize(model_, console_);
    switch (code) {
      case console::Key::RollUp:
        StepWorkingValue(step);
        break;
      case console::Key::RollDown:
        StepWorkingValue(-step);
        break;
      case console::Key::Up:
      case console::Key::Left:
        MoveField(-1);
        break;
      case console::Key::Down:
      case console::Key::Right:
        MoveField(1);
        break;
      default: {
        if (CommonKeysEndScreen(host_, console_, kScreenFlag, pending_)) {
          ShowCurrentField(CellStyle::Plain);
          return ScreenEnd::Key;
        }
        break;
      }
    }
  }
}

// Ends in white so that later printing does not take on the highlight's style.
void SystemScreen::ShowCurrentField(CellStyle style) {
  SetCellStyle(console_, style);
  ShowSystemField(console_, model_, model_.systemField);
  console_.SetColour(console::kWhite);
}

// The sum is held to 0 and the field's maximum: with a maximum of 127, a step of 10 from 120 gives
// 127.
void SystemScreen::StepWorkingValue(int delta) {
  model_.systemWorkingValue = ClampWithBeep(console_, model_.systemWorkingValue + delta, 0,
                                            SystemFieldTable[model_.systemField].maximum);
  StoreAndSend();
}

// Sends at once, without looking for a waiting key as StoreAndSend does. A value out of range is
// clamped, not refused, so the result is true in each case. Nothing is redrawn here.
bool SystemScreen::SetHighlightedValue(int value) {
  model_.systemWorkingValue =
      ClampWithBeep(console_, value, 0, SystemFieldTable[model_.systemField].maximum);
  model_.SystemValues[model_.systemField] = static_cast<int16_t>(model_.systemWorkingValue);
  sendPath_.SendSystemValue(model_.systemField, model_.systemWorkingValue);
  MacroFollowUp(model_, model_.systemField);
  return true;
}

// The order matters: the old field loses its highlight and gets its working value back while
// systemField still names it, and then the new field's value is loaded.
void SystemScreen::MoveField(int delta) {
  ShowCurrentField(CellStyle::Plain);
  model_.SystemValues[model_.systemField] = static_cast<int16_t>(model_.systemWorkingValue);
  // Adding kFields keeps the remainder from going negative: from field 0 a move of -1 gives (0 - 1
  // + 11) % 11 = 10, and from field 10 a move of 1 gives 0.
  model_.systemField = (model_.systemField + delta + kFields) % kFields;
  model_.systemWorkingValue = model_.SystemValues[model_.systemField];
}

void SystemScreen::StoreAndSend() {
  pending_ = console_.ReadKeyNoWait();
  model_.SystemValues[model_.systemField] = static_cast<int16_t>(model_.systemWorkingValue);
  // The value is already stored, so a deferred send leaves out the message, the macro follow-up
  // and the redraw, but loses no edit.
  if (SendDeferredBy(pending_)) return;
  sendPath_.SendSystemValue(model_.systemField, model_.systemWorkingValue);
  MacroFollowUp(model_, model_.systemField);
  ShowSystemFields(console_, model_);
}

}  // namespace tavlo::params
