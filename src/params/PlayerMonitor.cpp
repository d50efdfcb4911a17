#include "params/PlayerMonitor.h"

#include "host/PlayerProtocol.h"
#include "host/ProgramExit.h"
#include "params/ControllerTable.h"
#include "params/ExclusiveTable.h"
#include "params/PartChannel.h"
#include "params/PartGraph.h"
#include "params/SystemScreen.h"
#include "params/ValueLocks.h"

namespace tavlo::params {

namespace {

namespace Protocol = host::PlayerProtocol;
constexpr uint16_t kControllerTables = Protocol::Service::kControllerTables;
constexpr uint16_t kNoteTable = Protocol::Service::kNoteTable;
constexpr int kLoudLevel = 90;
constexpr int kPassWrap = 17;
constexpr int kAllMode = 2, kPart1Mode = 3, kPart2Mode = 4;
constexpr int kDrumWindowMode = 11, kUserScreenMode = 14;
constexpr int kFieldCalls = 32;

// One-port bases of the controller tables.
constexpr int kProgramBase = Protocol::Table::kProgram, kBankBase = Protocol::Table::kBankHigh,
              kVolumeBase = Protocol::Table::kVolume, kPanBase = Protocol::Table::kPan,
              kFirstSideBase = Protocol::Table::kModulation, kReverbBase = Protocol::Table::kReverb,
              kChorusBase = Protocol::Table::kChorus, kSecondSideBase = Protocol::Table::kBend;

// Level 127 gives 47, so a bar based at 62 reaches up to 15, within the track that starts at 14.
int BarHeight(int level) { return level * 48 / 128; }

// A table byte of the player's segment is a data byte; anything above is
// held to the largest.
int TableByte(uint8_t value) { return std::min<int>(value, Protocol::kLargestTableByte); }

}  // namespace

PlayerMonitor::PlayerMonitor(console::Console& console, ParameterModel& model,
                             midi::SendPath& sendPath, midi::ResidentPlayer& player,
                             const ScreenHost& host, std::function<MonitorSwitches()> switches)
    : console_(console),
      model_(model),
      sendPath_(sendPath),
      player_(player),
      host_(host),
      switches_(std::move(switches)) {
  drawnLevels_.fill(-1);
  followCache_.fill(-1);
  // No state shown yet: the first pass colours every channel number, even
  // one whose level "/W:0" never lets decay.
  partActivity_.fill(-1);
}

// first and last are positions in the follow list, not table offsets, and are cut to the cache's
// bounds. A marked entry is handled again on a later pass, even if its byte stayed the same.
void PlayerMonitor::MarkFollowCacheUnseen(int first, int last) {
  for (int i = std::max(first, 0); i <= last && i < kFollowEntries; ++i) followCache_[i] = -1;
}

int PlayerMonitor::EntryOffset(int base, int channel, int ports, bool portB) {
  return Protocol::Table::EntryOffset(base, channel, ports, portB);
}

// Every even entry below the second side-bar table, then that table's odd
// entries, each of the selected port's channels only (with two ports, port
// A holds the first 32 bytes of every 64, port B the next 32).
std::vector<int> PlayerMonitor::FollowOffsets(int ports, bool portB) {
  // This is 0x101 with one port and 0x201 with two. Either way the list gets 128 even and 16 odd
  // entries.
  const int secondSide = EntryOffset(kSecondSideBase, 0, ports, false);
  const auto selected = [&](int o) { return ports == 1 || (o % 64 > 31) == portB; };
  std::vector<int> offsets;
  for (int o = 0; o + 1 < secondSide; o += 2)
    if (selected(o)) offsets.push_back(o);
  for (int o = secondSide; o < 0x120 * ports; o += 2)
    if (selected(o)) offsets.push_back(o);
  return offsets;
}

void PlayerMonitor::Pass(int& barFlag) {
  moving_ = false;
  seenChanges_ = player_.Calls().Changes();
  OnePass(barFlag);
  stillPasses_ = moving_ ? 0 : std::min(stillPasses_ + 1, kSettlingPasses);
}

int PlayerMonitor::SleepMicroseconds() {
  const auto changes = player_.Calls().Changes();
  if (!changes) return -1;
  if (*changes != seenChanges_ || stillPasses_ < kSettlingPasses) return kBusySleepMicroseconds;
  return player_.Calls().WatchChanges(*changes) ? kStillSleepMicroseconds : kBusySleepMicroseconds;
}

void PlayerMonitor::OnePass(int& barFlag) {
  if (!player_.Above(midi::PlayerVersion::kMonitor) || !player_.FindAgain()) return;
  // A new song is taken over as at the start, not taken for the old one
  // back at its first bar.
  if (player_.NewSong()) {
    player_.TakeNewSong();
    module_.Forget();
    barFlag = 1;
    moving_ = true;
    if (newSong_) newSong_();
    return;
  }
  const MonitorSwitches switches = switches_ ? switches_() : MonitorSwitches{};
  decayStep_ = switches.decayStep;
  if (!notes_) notes_ = player_.Call(kNoteTable, kNoteTable);
  const auto notes = notes_;
  if (!notes) return;
  console_.SetViewport(kGraphLeft, kGraphTop, kGraphRight, kGraphBottom, -1, -1, false);
  if (++passCount_ == kPassWrap) passCount_ = 0;
  const int ports = player_.Ports();

  ShowActivity(*notes, ports);
  if (DrumListShown()) ShowDrumNotes();
  FollowVolume();
  FollowModule();
  if (FollowControllers(ports)) return;
  ShowTempoAndBar(barFlag, switches);
}

void PlayerMonitor::ShowActivity(uint16_t notes, int ports) {
  midi::PlayerCalls& calls = player_.Calls();
  const int row = model_.currentRow;
  // Map1's note list marks the note part 10 (its current part) plays,
  // whatever the row the part was left on.
  const bool drumList = DrumListShown();
  const bool portB = ports == 2 && model_.portB;
  for (int p = 1; p <= kParts; ++p) {
    const int channel = model_.Channel(p);
    if (channel < 0 || channel >= Row::ChannelOff) {
      // A part that receives nothing shows no activity.
      if (passCount_ == 1 && row == Row::Program) DrawActivityBar(p, 0);
      continue;
    }
    const auto entry = static_cast<size_t>(Protocol::Notes::EntryOffset(channel, portB));
    int level = TableByte(calls.ReadByte(notes, entry + 1));
    // A level still falls: later passes draw it again.
    if (level > 0 && decayStep_ > 0) moving_ = true;

    if (p == model_.currentPart) {
      const int note = TableByte(calls.ReadByte(notes, entry));
      if (note != lastNote_ && (row > 11 || drumList)) {
        console_.Box(2 * note - 48, 7, 2 * note - 47, 12, 4);
        console_.Box(2 * lastNote_ - 48, 7, 2 * lastNote_ - 47, 12, 5);
        lastNote_ = note;
        const int top = 62 - BarHeight(level);
        console_.FilledBox(4, 62, 10, top, console_.Roles().colGroupB);
        console_.FilledBox(10, top, 4, 14, console_.Roles().colMark);
      }
    }

    level -= decayStep_;
    int state = 0;
    if (level > kLoudLevel) {
      state = 0;
    } else if (level > decayStep_) {
      state = 1;
    } else {
      level = 0;
      calls.WriteByte(notes, entry, 0);
      state = 2;
    }
    if (state < 2 && row > 17) DrawSoundField(p, level);

    if (state != partActivity_[p]) {
      if (state == 0)
        console_.SetColourPair(0, console::kYellow);
      else if (state == 1)
        console_.SetColourPair(0, console::kGreen);
      else
        console_.SetColour(console::kCyan);
      if (host_.CurrentMode() != kUserScreenMode) PrintPartChannel(console_, model_, p);
      partActivity_[p] = state;
    }
    calls.WriteByte(notes, entry + 1, static_cast<uint8_t>(level));
    if (row == Row::Program && passCount_ % 4 == 0) DrawActivityBar(p, level);
  }
}

// The Map1 window publishes the first note of its list while it is open.
bool PlayerMonitor::DrumListShown() const {
  return host_.CurrentMode() == kDrumWindowMode &&
         model_.DrumWindowTopNote() != midi::ModelView::kNoDrumWindow;
}

// A level equal to the last one drawn for this part costs nothing.
void PlayerMonitor::DrawActivityBar(int part, int level) {
  if (level == drawnLevels_[part]) return;
  const int x = 45 + 7 * (part - 1);
  const int top = 62 - BarHeight(level);
  const console::ColourRoles& roles = console_.Roles();
  console_.FilledBox(x, 62, x + 5, top,
                     part == model_.currentPart ? roles.colGroupB : roles.colDim);
  // The track is painted from the bar's top row upward, so level 0 leaves no bar at all.
  console_.FilledBox(x + 5, top, x, 14, roles.colMark);
  drawnLevels_[part] = level;
}

// Lists ten notes on text rows 11-20, starting with the window's top note.
void PlayerMonitor::ShowDrumNotes() {
  const int first = model_.DrumWindowTopNote();
  for (int k = first; k <= first + 9; ++k) {
    if (k == lastNote_)
      console_.SetColourPair(0, console::kYellow);
    else
      console_.SetColour(console::kWhite);
    console_.LocateRowColumn(11 + k - first, 15);
    console_.PrintUsing("##", k);
  }
}

// Only a volume someone else set moves the master volume: what the editor
// set itself is already in lastVolume.
void PlayerMonitor::FollowVolume() {
  const auto answer = player_.Volume();
  if (!answer) return;
  // A player keeps 0-100; anything else in its segment is not a volume.
  const int volume = midi::ResidentPlayer::Signed(*answer);
  if (volume < 0 || volume > 100 || volume == player_.lastVolume) return;
  player_.lastVolume = volume;
  moving_ = true;
  model_.SystemValues[10] = static_cast<int16_t>(127 * volume / 100);
  console_.LocateRowColumn(2, 18);
  console_.SetColour(console::kWhite);
  console_.PrintUsing("###", model_.SystemValues[10]);
}

void PlayerMonitor::ShowLockMarks() {
  const host::PlayerSegment* segment = player_.Calls().Segment();
  if (segment == nullptr) return;
  const host::PlayerLocks locks(*segment);
  if (!locks.Present()) return;
  ValueLocks::ShowMarks(console_, model_, host_.CurrentMode(), locks, Port());
}

void PlayerMonitor::FollowModule() {
  const host::PlayerSegment* segment = player_.Calls().Segment();
  if (segment == nullptr) return;
  const ModelChanges changes = module_.Follow(host::GsMemoryArea(*segment), Port(), model_);
  if (changes.cells.empty()) return;
  console_.ResetViewport();
  for (const ModelCell& cell : changes.cells) ShowFollowed(cell);
  if (cellsShown_) cellsShown_(changes.cells);
}

// A value the module took, where the screen in force shows it.
void PlayerMonitor::ShowFollowed(const ModelCell& cell) {
  const int mode = host_.CurrentMode();
  if (mode != kAllMode && mode != kPart1Mode && mode != kPart2Mode) return;
  if (cell.table == ModelCell::Table::SystemValue) {
    SetCellStyle(console_, mode == kAllMode && cell.row == model_.systemField
                               ? CellStyle::Highlighted
                               : CellStyle::Followed);
    ShowSystemField(console_, model_, cell.row);
    console_.SetColour(console::kWhite);
    return;
  }
  if (cell.table != ModelCell::Table::PartValue) return;
  const int part = cell.column, row = cell.row;
  const CellStyle style = part == model_.currentPart && row == model_.currentRow
                              ? CellStyle::Highlighted
                              : CellStyle::Followed;
  if (mode == kPart2Mode) {
    if (row >= kFirstPart2Row && row <= kLastPart2Row)
      ShowPart2Cell(console_, model_, part, row, style);
    return;
  }
  // The main screen and Part1 show rows 1-8; Part1's second page puts rows
  // 9-11 in the place of 6-8.
  const bool page2 = mode == kPart1Mode && model_.currentRow >= kFirstPart1Page2Row;
  // Off its default a value is red, as the Part2 screen shows a followed one.
  const int value = model_.Value(row, part);
  if (Part1RowShown(row, page2))
    PrintCell(console_, 8 + part, Part1CellColumn(row), "###", value,
              style == CellStyle::Followed && Part1ValueStyle(value) == CellStyle::Changed
                  ? CellStyle::Changed
                  : style);
}

bool PlayerMonitor::FollowControllers(int ports) {
  if (model_.currentRow <= 11 || host_.CurrentMode() == kUserScreenMode) return false;
  if (!tables_) tables_ = player_.Call(kControllerTables, kControllerTables);
  const auto tables = tables_;
  if (!tables) return false;
  std::vector<int>& offsets = followOffsets_[2 * (ports - 1) + (model_.portB ? 1 : 0)];
  if (offsets.empty()) offsets = FollowOffsets(ports, model_.portB);
  for (size_t i = 0; i < offsets.size() && i < followCache_.size(); ++i) {
    const int b = player_.Calls().ReadByte(*tables, static_cast<size_t>(offsets[i]));
    if (b == followCache_[i]) continue;
    followCache_[i] = b;
    moving_ = true;
    // An entry that only matches what the part shows already (the catch-up
    // after a cache reset) costs no pass of its own.
    if (HandleChange(*tables, offsets[i], ports)) return true;
  }
  return false;
}

bool PlayerMonitor::HandleChange(uint16_t tables, int offset, int ports) {
  const int c = offset % (32 * ports) / 2;
  int part = c - 15;  // port B: channel c - 16 of the second port
  if (c <= 15) {
    part = c + 1;
    for (int q = 1; q <= kParts; ++q)
      if (model_.Channel(q) == c) part = q;  // the last such part wins
  }
  const int channel = c <= 15 ? c : c - 16;
  bool shown = false;
  const auto update = [&](int row, int base) {
    shown |= UpdateRow(tables, part, row, EntryOffset(base, channel, ports, model_.portB));
  };
  if (offset < 64 * ports) {
    update(Row::Program, kProgramBase);
    update(Row::Bank, kBankBase);
  } else if (offset < 128 * ports) {
    update(Row::Volume, kVolumeBase);
    update(Row::Pan, kPanBase);
  } else if (offset >= 160 * ports && offset < 256 * ports) {
    update(Row::Reverb, kReverbBase);
    update(Row::Chorus, kChorusBase);
  } else {
    DrawSideBars(tables, part, channel, ports);
    shown = true;
  }
  return shown;
}

bool PlayerMonitor::UpdateRow(uint16_t tables, int part, int row, int entry) {
  const int value = player_.Calls().ReadByte(tables, static_cast<size_t>(entry));
  if (value == model_.Value(row, part)) return false;
  // The player's tables hold data bytes; a byte past the row's limit is not
  // a value the part can take.
  if (value > model_.PartValueTable[row][kMaximumColumn]) return false;
  // With solo on, a volume the song gives any part but the current one is
  // sent at a third.
  if (model_.soloMode && part != model_.currentPart && row == Row::Volume)
    sendPath_.SendChannelParameter(part, row, value / 3);
  model_.Value(row, part) = static_cast<int16_t>(value);
  const bool current = part == model_.currentPart && row == model_.currentRow;
  ShowPart2Cell(console_, model_, part, row,
                current ? CellStyle::Highlighted : CellStyle::Followed);
  if (row == model_.currentRow && row > 12 && row < 17) DrawPartBars(console_, model_, row, false);
  return true;
}

// The player's two side-bar values of the part, in its text row.
void PlayerMonitor::DrawSideBars(uint16_t tables, int part, int channel, int ports) {
  console_.ResetViewport();
  const int y = 16 * part;
  midi::PlayerCalls& calls = player_.Calls();
  const int w =
      TableByte(calls.ReadByte(
          tables, static_cast<size_t>(EntryOffset(kFirstSideBase, channel, ports, model_.portB)))) /
      5;
  console_.FilledBox(248, y + 123, 248 + w, y + 121, 5);
  console_.FilledBox(248 + w, y + 121, 273, y + 123, 1);
  if (!player_.Above(midi::PlayerVersion::kSecondBar)) return;
  const int w2 =
      2 *
      TableByte(calls.ReadByte(tables, static_cast<size_t>(EntryOffset(kSecondSideBase, channel,
                                                                       ports, model_.portB)))) /
      5;
  console_.FilledBox(248, y + 126, 248 + w2, y + 124, 3);
  console_.FilledBox(248 + w2, y + 124, 273, y + 126, 4);
}

void PlayerMonitor::ShowTempoAndBar(int& barFlag, const MonitorSwitches& switches) {
  if (player_.noPlayerOrPaused != 0) return;
  const auto bar = player_.Bar();
  const auto tempo = player_.Tempo();
  // Asking may have found a new player: its bar 1 is no loop of the old song.
  if (!bar || !tempo || player_.NewSong()) return;
  console_.LocateRowColumn(2, 31);
  console_.SetColour(console::kWhite);
  console_.Print("Tp:");
  console_.PrintUsing("###", *tempo);
  console_.Print("     Bar:");
  console_.PrintUsing("###", *bar);
  // Back at bar 1 during a key wait: the song has run to its end.
  if (*bar == 1 && barFlag != 1) {
    player_.TogglePause();
    console_.SetColour(console::kWhite);
    if (switches.endAtSongEnd) {
      console_.ClearScreen();
      throw host::ProgramExit{1};
    }
  }
  barFlag = *bar;
}

void PlayerMonitor::DrawSoundField(int part, int level) {
  // Counts circles, not passes. The bar is asked for on every 32nd circle, and the field is wiped
  // only if it has changed.
  if (++fieldCount_ == kFieldCalls) {
    fieldCount_ = 0;
    if (const auto bar = player_.Bar(); bar && *bar != fieldBar_) {
      console_.FilledBox(28, 13, 173, 63, console_.Roles().colMark);
      fieldBar_ = *bar;
    }
  }
  // Every circle of one bar in one colour.
  const int colour = 1 + fieldBar_ % 7;
  // Pan sets the column, reverb raises the circle and the level sets its radius: pan 64, reverb 40
  // and level 100 give centre (99, 48) and radius 5.
  console_.Circle(model_.Value(Row::Pan, part) + 35, 58 - model_.Value(Row::Reverb, part) / 4,
                  level / 20, colour);
}

}  // namespace tavlo::params
