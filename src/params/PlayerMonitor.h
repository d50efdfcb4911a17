#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "console/Console.h"
#include "midi/ResidentPlayer.h"
#include "midi/SendPath.h"
#include "params/ModuleFollow.h"
#include "params/ParameterModel.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// The switches the monitor follows ("/W:" and "/E").
struct MonitorSwitches {
  int decayStep = 2;
  bool endAtSongEnd = false;
};

// Keeps the screen in step with the player's song while a screen waits for
// a key: note activity, the current part's note, the sound field, the
// master volume, the song's controller changes, tempo and bar.
class PlayerMonitor {
 public:
  static constexpr int kFollowEntries = 161;

  PlayerMonitor(console::Console& console, ParameterModel& model, midi::SendPath& sendPath,
                midi::ResidentPlayer& player, const ScreenHost& host,
                std::function<MonitorSwitches()> switches);

  // One pass; barFlag is the key wait's (1 at its start).
  void Pass(int& barFlag);
  // How long the key wait may sleep before its next passes, in
  // microseconds: a fifth of a second while the song changes what the
  // monitor shows or a level still falls (the key wait makes up the passes
  // owed, so the levels fall at their pace; each frame shown costs the
  // window a round trip to the X server and about 0.015 % of a core, so a
  // busy song is shown five times a second); once all has been still for a
  // round of passes, a second, which the player's next change ends early
  // (the link watches its change word). -1 beside a player that keeps no
  // change word: the key wait's steady rate.
  int SleepMicroseconds();
  static constexpr int kBusySleepMicroseconds = 200000;
  static constexpr int kStillSleepMicroseconds = 1000000;
  // Passes with nothing moving before the monitor sleeps: a whole round of
  // the pass counter, so that every bar it draws now and then is drawn.
  static constexpr int kSettlingPasses = 18;
  // A key wait starts: every activity bar is drawn again, and the tables'
  // addresses are asked for again (a new song may bring a new player).
  void BeginWait() {
    drawnLevels_.fill(-1);
    notes_.reset();
    tables_.reset();
    ShowLockMarks();
  }
  // The marks of the values held against the song, on the screen in force.
  void ShowLockMarks();
  // The port whose module the screens show (0 A, 1 B).
  int Port() const { return player_.Ports() == 2 && model_.portB ? 1 : 0; }
  void MarkFollowCacheUnseen(int first, int last);
  // Runs when the player plays a song other than the one taken over (the
  // start-up's takeover runs again).
  void OnNewSong(std::function<void()> newSong) { newSong_ = std::move(newSong); }
  // One circle of the pan/reverb picture (bend-range column of Part2).
  void DrawSoundField(int part, int level);

  // The table offsets one pass visits, in order (for one or two ports, the
  // selected port's half).
  static std::vector<int> FollowOffsets(int ports, bool portB);
  // The entry of a controller table (one-port base) for a channel 0-15 of
  // the selected port.
  static int EntryOffset(int base, int channel, int ports, bool portB);

  // What a pass takes from the module's memory goes to the model and, on
  // the screens that show it, to the screen in the monitor's colour; a
  // window the monitor does not draw (Map1, Patch) is told of it here.
  using CellsShown = std::function<void(const std::vector<ModelCell>& cells)>;
  void OnModuleCells(CellsShown shown) { cellsShown_ = std::move(shown); }
  // The module's memory as the last pass read it.
  const gs::GsMemory& Module() const { return module_.Memory(); }

  // Activity state of a part: 0 loud, 1 sounding, 2 silent (-1 before the
  // first pass).
  int PartActivity(int part) const { return partActivity_[part]; }

 private:
  void OnePass(int& barFlag);
  void ShowActivity(uint16_t notes, int ports);
  void DrawActivityBar(int part, int level);
  bool DrumListShown() const;
  void ShowDrumNotes();
  void FollowVolume();
  void FollowModule();
  void ShowFollowed(const ModelCell& cell);
  // True when a changed entry was handled (the pass ends there).
  bool FollowControllers(int ports);
  // False when the entry only confirmed what the screen shows.
  bool HandleChange(uint16_t tables, int offset, int ports);
  // A part's row from the table entry at entry; false when it holds the
  // part's value already.
  bool UpdateRow(uint16_t tables, int part, int row, int entry);
  void DrawSideBars(uint16_t tables, int part, int channel, int ports);
  void ShowTempoAndBar(int& barFlag, const MonitorSwitches& switches);

  console::Console& console_;
  ParameterModel& model_;
  midi::SendPath& sendPath_;
  midi::ResidentPlayer& player_;
  const ScreenHost& host_;
  std::function<MonitorSwitches()> switches_;
  std::function<void()> newSong_;
  CellsShown cellsShown_;
  ModuleFollow module_;

  // The addresses of the note activity and controller tables in this wait:
  // each service call is a round trip to the player's process.
  std::optional<uint16_t> notes_, tables_;
  int decayStep_ = 2;
  int passCount_ = 0;
  std::array<int, 17> partActivity_{};
  std::array<int, 17> drawnLevels_{};
  int lastNote_ = 0;
  std::array<int, kFollowEntries> followCache_{};
  // FollowOffsets for one and two ports, port A and B, made once.
  std::array<std::vector<int>, 4> followOffsets_;
  int fieldCount_ = 0;
  int fieldBar_ = 0;
  // The player's change word as the last pass began; whether that pass
  // found something moving, and how many passes in a row found nothing.
  std::optional<uint32_t> seenChanges_;
  bool moving_ = false;
  int stillPasses_ = 0;
};

}  // namespace tavlo::params
