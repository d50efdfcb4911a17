#include "params/ControllerScreen.h"

#include <array>
#include <string_view>

#include "params/ModelOperations.h"
#include "params/PartGraph.h"
#include "params/PendingKey.h"
#include "params/ToneNames.h"

namespace tavlo::params {

namespace {

constexpr int kFirstRow = Row::Program;
constexpr int kLastRow = Row::BendRange;

// Player versions: the header glyph, the controller write-back, two ports.
constexpr uint16_t kGlyphVersion = 0x3666;
constexpr uint16_t kWriteBackVersion = 0x3700;
constexpr uint16_t kTwoPortVersion = 0x4000;
constexpr int kFollowCacheFirst = 0, kFollowCacheLast = 96;

constexpr std::string_view kHeaderRow7 =
    " Part              VELOCITY(sample tone)         NOTE#                    ";
constexpr std::string_view kHeaderRow8 =
    " Ch                PC#     Vol   Panpot   Reverb  Chorus  CC#0   BendR.   ";

// Steps of the glyph, each a pixel relative to the one before: high nibble
// dx + 8, low nibble dy + 8.
constexpr std::array<uint8_t, 30> kGlyphSteps = {
    0x98, 0x98, 0x69, 0x89, 0x98, 0x98, 0x69, 0x89, 0x98, 0x98, 0xA4, 0x99, 0x99, 0x99, 0x99,
    0x48, 0x97, 0x97, 0x97, 0x97, 0xA8, 0x98, 0x98, 0x99, 0x79, 0x78, 0x77, 0x89, 0x89, 0x89};

// Offsets of the controller state table entries of rows 12-17 (channel 0).
constexpr std::array<int, 6> kOnePortOffsets = {0x00, 0x40, 0x60, 0xA0, 0xE0, 0x21};
constexpr std::array<int, 6> kTwoPortOffsets = {0x000, 0x080, 0x0C0, 0x140, 0x1C0, 0x041};
constexpr int kPortBOffset = 32;

constexpr int kVelocityStep = 5;

int CellColumn(int row) { return 20 + 8 * (row - kFirstRow); }

// PC# shows as 1-128.
int Shown(int row, int value) { return row == Row::Program ? value + 1 : value; }

int PlainColour(const ParameterModel& model, int row, int part, int colour) {
  return model.Value(row, part) != model.Value(row, kDefaultColumn) ? console::kRed : colour;
}

bool ChannelOn(const ParameterModel& model, int part) {
  return model.Channel(part) >= 0 && model.Channel(part) < Row::ChannelOff;
}

}  // namespace

void ShowPart2Header(console::Console& console, ParameterModel& model, const ScreenHost& host) {
  const auto& roles = console.Roles();
  console.FilledBox(6, 98, 598, 128, roles.colRhythm);
  console.Box(116, 98, 117, 128, roles.colPanel);
  console.Line(119, 113, 597, 113, roles.colPanel);
  console.SetColour(console::kCyan);
  console.LocateRowColumn(7, 1);
  console.Print(kHeaderRow7);
  console.LocateRowColumn(8, 1);
  console.Print(kHeaderRow8);
  for (int p = 1; p <= kParts; ++p) {
    for (int r = kFirstRow; r <= kLastRow; ++r) {
      console.SetColour(PlainColour(model, r, p, console::kWhite));
      console.LocateRowColumn(8 + p, CellColumn(r));
      console.PrintUsing("###  ", Shown(r, model.Value(r, p)));
    }
    ShowToneName(console, model, p);
  }
  console.SetColour(console::kWhite);
  if (host.PlayerVersionWord() > kGlyphVersion) {
    int x = 249, y = 131;
    console.Pixel(x, y, console::kWhite);
    for (const uint8_t b : kGlyphSteps) {
      x += b / 16 - 8;
      y += b % 16 - 8;
      console.Pixel(x, y, console::kWhite);
    }
  }
}

void ShowPart2Cell(console::Console& console, ParameterModel& model, int colour) {
  const int part = model.currentPart;
  const int row = model.currentRow;
  if (colour == console::kYellow)
    console.SetColourPair(0, console::kYellow);
  else
    console.SetColour(PlainColour(model, row, part, colour));
  console.LocateRowColumn(8 + part, CellColumn(row));
  console.PrintUsing("###", Shown(row, model.Value(row, part)));
  console.SetColour(console::kWhite);
  if (row == Row::Program || row == Row::Bank) ShowToneName(console, model, part);
}

Part2Screen::Part2Screen(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
                         ScreenHost& host)
    : console_(console), model_(model), sendPath_(sendPath), host_(host) {}

ScreenEnd Part2Screen::Run() {
  const uint16_t version = host_.PlayerVersionWord();
  playerPorts_ = version >= kTwoPortVersion ? 2 : 1;
  host_.MarkFollowCacheUnseen(kFollowCacheFirst, kFollowCacheLast);
  model_.currentRow = kFirstRow;
  ShowPart2Header(console_, model_, host_);
  DrawPartBars(console_, model_, true);
  pending_.clear();
  for (;;) {
    ShowPart2Cell(console_, model_, console::kYellow);
    const int code = console_.WaitKey(pending_);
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
          ShowPart2Cell(console_, model_, console::kWhite);
          return ScreenEnd::Key;
        }
        break;
      }
    }
  }
}

void Part2Screen::StepValue(int delta) {
  const int value = StepPartValue(model_, console_, delta);
  model_.Value(model_.currentRow, model_.currentPart) = static_cast<int16_t>(value);
  WriteBack();
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  if (SendDeferredBy(pending_)) return;
  DrawPartBars(console_, model_, false);
  sendPath_.SendChannelParameter(model_.currentPart, model_.currentRow);
}

// The player keeps its own copy of the controller state; a recent one takes
// the edited value so that its monitor does not report the old one back.
void Part2Screen::WriteBack() {
  const int row = model_.currentRow;
  const int part = model_.currentPart;
  if (host_.PlayerVersionWord() <= kWriteBackVersion || row > Row::Bank || !ChannelOn(model_, part))
    return;
  int offset = (playerPorts_ == 2 ? kTwoPortOffsets : kOnePortOffsets)[row - kFirstRow] +
               2 * model_.Channel(part);
  if (playerPorts_ == 2 && model_.portB) offset += kPortBOffset;
  host_.WritePlayerController(offset, static_cast<uint8_t>(model_.Value(row, part)));
}

void Part2Screen::SendSoloVolume(bool reduced) {
  if (!model_.soloMode) return;
  int16_t& volume = model_.Value(Row::Volume, model_.currentPart);
  const int16_t full = volume;
  if (reduced) volume = static_cast<int16_t>(full / 3);
  sendPath_.SendChannelParameter(model_.currentPart, Row::Volume);
  volume = full;
}

void Part2Screen::MovePart(int delta) {
  SendSoloVolume(true);
  ShowPart2Cell(console_, model_, console::kWhite);
  model_.currentPart = (model_.currentPart - 1 + delta + kParts) % kParts + 1;
  SendSoloVolume(false);
}

void Part2Screen::MoveRow(int delta) {
  ShowPart2Cell(console_, model_, console::kWhite);
  int row = model_.currentRow + delta;
  if (row > kLastRow) row = kFirstRow;
  if (row < kFirstRow) row = kLastRow;
  model_.currentRow = row;
  if (pending_.empty()) pending_ = console_.ReadKeyNoWait();
  if (pending_.empty()) DrawPartBars(console_, model_, true);
}

void Part2Screen::RestoreDefault() {
  const int row = model_.currentRow;
  model_.Value(row, model_.currentPart) = model_.Value(row, kDefaultColumn);
  sendPath_.SendChannelParameter(model_.currentPart, row);
  DrawPartBars(console_, model_, true);
}

void Part2Screen::StepSampleVelocity(int delta) {
  int velocity = model_.sampleVelocity + delta;
  if (velocity > 127) {
    console_.Beep();
    velocity = 125;
  } else if (velocity < 0) {
    console_.Beep();
    velocity = 0;
  }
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
  const int current = model_.currentPart;
  model_.soloMode = true;
  for (int p = 1; p <= kParts; ++p) {
    model_.currentPart = p;
    SendSoloVolume(on);
  }
  model_.soloMode = on;
  model_.currentPart = current;
  SendSoloVolume(false);
  // White as the cell display leaves it (the message echo changed it).
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(7, 66);
  console_.Print(on ? "SOLO" : "    ");
}

void Part2Screen::TogglePort() {
  model_.portB = !model_.portB;
  host_.MarkFollowCacheUnseen(kFollowCacheFirst, kFollowCacheLast);
  console_.SetColour(console::kWhite);
  console_.LocateRowColumn(7, 10);
  console_.Print(model_.portB ? "[B]" : "[A]");
}

}  // namespace tavlo::params
