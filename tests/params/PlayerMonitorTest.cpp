#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <vector>

#include "gs/Exclusive.h"
#include "host/GsMemoryArea.h"
#include "midi/FakePlayerCalls.h"
#include "midi/ResidentPlayer.h"
#include "params/ControllerTable.h"
#include "params/ExclusiveTable.h"
#include "params/PlayerMonitor.h"
#include "params/ScreenFixture.h"

namespace tavlo::params {
namespace {

using midi::testing::FakePlayerCalls;

class PlayerMonitorTest : public testing::ScreenFixture {
 protected:
  PlayerMonitorTest() { Start(0x4061); }
  void Start(uint16_t version) {
    calls_.version = version;
    resident_.Start();
  }
  // Passes a key-wait cycle apart (the player's answers are new each time).
  void Passes(int count) {
    for (int i = 0; i < count; ++i) {
      machine_.DelayMicroseconds(midi::ResidentPlayer::kAnswerMicroseconds);
      monitor_.Pass(barFlag_);
    }
  }
  uint8_t& Note(int channel) { return calls_.memory[FakePlayerCalls::kNotes + 2 * channel]; }
  uint8_t& Level(int channel) { return calls_.memory[FakePlayerCalls::kNotes + 2 * channel + 1]; }
  uint8_t& Controller(int base, int channel) {
    return calls_
        .memory[FakePlayerCalls::kControllers +
                PlayerMonitor::EntryOffset(base, channel, resident_.Ports(), model_.portB)];
  }
  // Lets the follow cache see every entry as it stands.
  void CatchUp() { Passes(200); }

  FakePlayerCalls calls_;
  midi::ResidentPlayer resident_{console_, calls_};
  MonitorSwitches switches_;
  PlayerMonitor monitor_{console_, model_, send_, resident_, host_, [this] { return switches_; }};
  int barFlag_ = 1;
};

TEST_F(PlayerMonitorTest, RunsOnlyAbove36g) {
  for (const uint16_t version : {uint16_t{0x3667}, uint16_t{0x3668}}) {
    Start(version);
    calls_.calls.clear();
    Passes(1);
    EXPECT_EQ(calls_.calls.empty(), version == 0x3667) << std::hex << version;
  }
}

TEST_F(PlayerMonitorTest, ActivityDecaysFromLoudThroughSoundingToSilent) {
  const struct {
    int decay;
    int velocity;
    std::vector<int> states;  // pass by pass
    std::vector<int> levels;
  } cases[] = {
      {2, 100, {0, 0, 0, 0, 1}, {98, 96, 94, 92, 90}},
      {10, 100, {1, 1, 1}, {90, 80, 70}},
      {0, 50, {1, 1, 1}, {50, 50, 50}},
      {0, 0, {2}, {0}},
  };
  // Part 1 receives channel 0 at the start-up values.
  for (const auto& c : cases) {
    switches_.decayStep = c.decay;
    Note(0) = 60;
    Level(0) = static_cast<uint8_t>(c.velocity);
    for (size_t i = 0; i < c.states.size(); ++i) {
      Passes(1);
      EXPECT_EQ(monitor_.PartActivity(1), c.states[i]) << c.decay << " pass " << i;
      EXPECT_EQ(Level(0), c.levels[i]) << c.decay << " pass " << i;
    }
  }
  // From 100 by 2: sounding down to 4, and the pass that reaches 2 clears
  // the note and silences the part.
  switches_.decayStep = 2;
  Note(0) = 60;
  Level(0) = 6;
  Passes(1);
  EXPECT_EQ(monitor_.PartActivity(1), 1);
  EXPECT_EQ(Level(0), 4);
  Passes(1);
  EXPECT_EQ(monitor_.PartActivity(1), 2);
  EXPECT_EQ(Level(0), 0);
  EXPECT_EQ(Note(0), 0);
}

TEST_F(PlayerMonitorTest, FollowVisitsTheSelectedPortsHalfOfEveryTable) {
  const struct {
    int ports;
    bool portB;
    std::vector<int> first;  // offsets 0, 1, 15 and 16
    int last;
  } cases[] = {
      {1, false, {0x00, 0x02, 0x1E, 0x20}, 0x11F},
      {2, false, {0x000, 0x002, 0x01E, 0x040}, 0x21F},
      {2, true, {0x020, 0x022, 0x03E, 0x060}, 0x23F},
  };
  for (const auto& c : cases) {
    const std::vector<int> offsets = PlayerMonitor::FollowOffsets(c.ports, c.portB);
    ASSERT_EQ(offsets.size(), 144u) << c.ports << c.portB;
    EXPECT_EQ((std::vector<int>{offsets[0], offsets[1], offsets[15], offsets[16]}), c.first)
        << c.ports << c.portB;
    EXPECT_EQ(offsets.back(), c.last) << c.ports << c.portB;
    std::set<int> channels;
    for (const int o : offsets) {
      const int channel = o % (32 * c.ports) / 2;
      EXPECT_EQ(channel >= 16, c.portB) << std::hex << o;
      channels.insert(channel);
    }
    EXPECT_EQ(channels.size(), 16u);
    // Every table's entry of every channel is among them (the bank table's
    // odd entries are read with the program's).
    for (const int base : {0x00, 0x40, 0x60, 0x80, 0xA0, 0xE0, 0x101})
      for (int channel = 0; channel < 16; ++channel)
        EXPECT_TRUE(std::count(offsets.begin(), offsets.end(),
                               PlayerMonitor::EntryOffset(base, channel, c.ports, c.portB)))
            << std::hex << base << " " << channel;
  }
  // The write-back's offsets are the same entries.
  EXPECT_EQ(PlayerMonitor::EntryOffset(0x21, 3, 1, false), 0x27);
  EXPECT_EQ(PlayerMonitor::EntryOffset(0x21, 3, 2, true), 0x041 + 6 + 32);
  EXPECT_EQ(PlayerMonitor::EntryOffset(0x101, 0, 2, false), 0x201);
}

TEST_F(PlayerMonitorTest, ASongsVolumeChangeReachesThePartOnThatChannel) {
  model_.currentRow = Row::Volume;
  model_.currentPart = 1;
  model_.Value(Row::Channel, 4) = 2;
  CatchUp();
  Controller(0x40, 2) = 90;
  Passes(1);
  EXPECT_EQ(model_.Value(Row::Volume, 4), 90);
  EXPECT_EQ(TextAt(12, 28, 3), " 90");
  EXPECT_EQ(model_.currentPart, 1) << "the current part is restored";

  // Two parts on the channel: the higher-numbered one follows.
  model_.Value(Row::Channel, 6) = 2;
  Controller(0x40, 2) = 70;
  Passes(1);
  EXPECT_EQ(model_.Value(Row::Volume, 6), 70);
  EXPECT_EQ(model_.Value(Row::Volume, 4), 90);
}

TEST_F(PlayerMonitorTest, WithSoloAFollowedVolumeOfAnotherPartIsSentAThird) {
  model_.currentRow = Row::Volume;
  model_.currentPart = 1;
  model_.soloMode = true;
  CatchUp();
  ClearSent();
  Controller(0x40, 3) = 90;
  Passes(1);
  EXPECT_EQ(model_.Value(Row::Volume, 4), 90);
  EXPECT_EQ(Sent(), (std::vector<uint8_t>{0xB3, 0x07, 30}));
}

TEST_F(PlayerMonitorTest, OnlyAVolumeSetElsewhereMovesTheMasterVolume) {
  Passes(1);
  EXPECT_EQ(model_.SystemValues[10], 127);  // the player's 100 percent
  // The editor sets 53: 41 percent, which reads back as 52; it stays 53.
  model_.SystemValues[10] = 53;
  resident_.SetVolume(100 * 53 / 127);
  Passes(3);
  EXPECT_EQ(model_.SystemValues[10], 53);
  // kebri --volume 50.
  calls_.volume = 50;
  Passes(1);
  EXPECT_EQ(model_.SystemValues[10], 63);
  EXPECT_EQ(TextAt(2, 18, 3), " 63");
}

TEST_F(PlayerMonitorTest, TheSongBackAtBarOnePausesAndWithEEnds) {
  calls_.bar = 12;
  barFlag_ = 1;
  Passes(1);
  EXPECT_EQ(TextAt(2, 31, 18), "Tp:120     Bar: 12");
  calls_.bar = 1;
  Passes(1);
  EXPECT_TRUE(calls_.paused);
  EXPECT_EQ(TextAt(1, 74, 5), "pause");
  // Paused: tempo and bar stand still.
  calls_.tempo = 90;
  calls_.bar = 3;
  Passes(1);
  EXPECT_EQ(TextAt(2, 31, 18), "Tp:120     Bar:  1");

  // A key wait that starts at bar 1 does not pause.
  resident_.noPlayerOrPaused = 0;
  calls_.paused = false;
  calls_.bar = 1;
  barFlag_ = 1;
  Passes(2);
  EXPECT_FALSE(calls_.paused);

  switches_.endAtSongEnd = true;
  calls_.bar = 5;
  Passes(1);
  calls_.bar = 1;
  try {
    Passes(1);
    FAIL() << "the program goes on";
  } catch (const host::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
}

// A new song at its first bar is taken over as at the start, not paused as
// the old one looping; the same song back at bar 1 still pauses.
TEST_F(PlayerMonitorTest, ANewSongIsTakenOverAndNotPaused) {
  int takenOver = 0;
  monitor_.OnNewSong([&] { ++takenOver; });
  calls_.bar = 12;
  Passes(1);
  calls_.bar = 1;
  ++calls_.songGeneration;
  Passes(2);
  EXPECT_EQ(takenOver, 1);
  EXPECT_FALSE(calls_.paused);
  EXPECT_EQ(resident_.noPlayerOrPaused, 0);
  EXPECT_EQ(TextAt(2, 31, 18), "Tp:120     Bar:  1");
  calls_.bar = 4;
  Passes(1);
  calls_.bar = 1;
  Passes(1);
  EXPECT_TRUE(calls_.paused) << "the new song's own end";
  EXPECT_EQ(takenOver, 1);
}

// A player that keeps bar, tempo and volume in its segment is not asked for
// them: after the tables' addresses, a pass makes no call at all.
TEST_F(PlayerMonitorTest, BarTempoAndVolumeAreReadInTheSegmentWithoutACall) {
  calls_.keepsState = true;
  calls_.bar = 7;
  calls_.tempo = 96;
  Passes(1);
  EXPECT_EQ(TextAt(2, 31, 18), "Tp: 96     Bar:  7");
  model_.SystemValues[10] = 53;
  resident_.SetVolume(100 * 53 / 127);
  calls_.calls.clear();
  Passes(3);
  EXPECT_EQ(model_.SystemValues[10], 53) << "the editor's own volume stands";
  calls_.volume = 50;
  calls_.tempo = 150;
  calls_.bar = 8;
  Passes(1);
  EXPECT_EQ(model_.SystemValues[10], 63);
  EXPECT_EQ(TextAt(2, 31, 18), "Tp:150     Bar:  8");
  EXPECT_TRUE(calls_.calls.empty()) << std::hex << calls_.calls.front().ax;
  // Back at bar 1: the pause is still a call.
  calls_.bar = 1;
  Passes(1);
  EXPECT_TRUE(calls_.paused);
  ASSERT_FALSE(calls_.calls.empty());
  EXPECT_EQ(calls_.Of(0x10).size() + calls_.Of(0x12).size(), 0u);
}

TEST_F(PlayerMonitorTest, TheDrumListFollowsTheMap1WindowsFirstNote) {
  host_.mode = 11;
  model_.drumWindowTopNote = midi::ModelView::kNoDrumWindow;
  Passes(1);
  EXPECT_EQ(TextAt(11, 15, 2), "  ");
  model_.drumWindowTopNote = 30;
  Passes(1);
  EXPECT_EQ(TextAt(11, 15, 2), "30");
  EXPECT_EQ(TextAt(20, 15, 2), "39");
}

// Map1 makes part 10 the current part on row 1; the list marks what part
// 10 plays all the same.
TEST_F(PlayerMonitorTest, Map1MarksTheNotePartTenPlays) {
  host_.mode = 11;
  model_.drumWindowTopNote = 30;
  model_.currentPart = 10;
  model_.currentRow = 1;
  Note(9) = 35;
  Level(9) = 100;
  Passes(1);
  const uint8_t marked = host::TextAttribute::Make(console::kYellow, true);
  EXPECT_EQ(AttributeAt(11 + 35 - 30, 15), marked);
  EXPECT_NE(AttributeAt(11 + 34 - 30, 15), marked);
  Note(9) = 38;
  Level(9) = 100;
  Passes(1);
  EXPECT_EQ(AttributeAt(11 + 38 - 30, 15), marked);
  EXPECT_NE(AttributeAt(11 + 35 - 30, 15), marked);
}

// What the start-up finds is shown, even when nothing ever changes it.
TEST_F(PlayerMonitorTest, TheFirstPassShowsThePlayersVolumeAndEveryPartsActivity) {
  calls_.volume = 0;
  switches_.decayStep = 0;  // "/W:0": levels stay as the player wrote them
  Level(0) = 100;           // part 1 loud
  Level(1) = 50;            // part 2 sounding
  Passes(1);
  EXPECT_EQ(model_.SystemValues[10], 0);
  EXPECT_EQ(TextAt(2, 18, 3), "  0");
  EXPECT_EQ(AttributeAt(9, 2), host::TextAttribute::Make(console::kYellow, true));
  EXPECT_EQ(AttributeAt(10, 2), host::TextAttribute::Make(console::kGreen, true));
  EXPECT_EQ(AttributeAt(11, 2), host::TextAttribute::Make(console::kCyan, false));
  EXPECT_EQ(monitor_.PartActivity(1), 0);
}

// The key wait sleeps a frame at a time while the song moves what the
// monitor shows, and for good (the link watching the change word) once all
// has been still for a round of passes; a player without the word keeps the
// steady rate.
TEST_F(PlayerMonitorTest, SleepsUntilThePlayersNextChangeOnceNothingMoves) {
  const int busy = PlayerMonitor::kBusySleepMicroseconds;
  const int still = PlayerMonitor::kStillSleepMicroseconds;
  Passes(1);
  EXPECT_EQ(monitor_.SleepMicroseconds(), -1) << "no change word";

  calls_.changes = 7;
  Passes(PlayerMonitor::kSettlingPasses - 1);
  EXPECT_EQ(monitor_.SleepMicroseconds(), busy) << "still settling";
  Passes(1);
  EXPECT_EQ(monitor_.SleepMicroseconds(), still);
  EXPECT_EQ(calls_.watched, 7u);

  // A note: the change word moved, then the level falls pass by pass.
  Level(0) = 20;
  calls_.changes = 8;
  EXPECT_EQ(monitor_.SleepMicroseconds(), busy) << "a change since the last pass";
  Passes(1);
  EXPECT_EQ(monitor_.SleepMicroseconds(), busy) << "the level falls";
  // 18 down to 4 still fall; from the pass that finds 0 on, nothing moves.
  Passes(8 + PlayerMonitor::kSettlingPasses - 1);
  EXPECT_EQ(Level(0), 0);
  EXPECT_EQ(monitor_.SleepMicroseconds(), busy);
  Passes(1);
  EXPECT_EQ(monitor_.SleepMicroseconds(), still);
  EXPECT_EQ(calls_.watched, 8u);

  // "/W:0" holds levels where the player left them: nothing moves.
  switches_.decayStep = 0;
  Level(0) = 50;
  calls_.changes = 9;
  Passes(PlayerMonitor::kSettlingPasses);
  EXPECT_EQ(monitor_.SleepMicroseconds(), still);
}

// The player publishes what its module holds in the segment; the monitor
// takes every value of it the screen in force shows.
class ModuleFollowTest : public PlayerMonitorTest {
 protected:
  ModuleFollowTest() {
    std::string reason;
    host::PlayerSegment::Remove(name_);
    segment_ = host::PlayerSegment::Create(name_, reason);
    EXPECT_TRUE(segment_) << reason;
    calls_.segment = segment_.get();
    // A player publishes its modules at the GS reset's values as it starts.
    for (int port = 0; port < 2; ++port)
      host::GsMemoryArea(*segment_).Publish(port, 0, memory_[static_cast<size_t>(port)].Bytes());
  }
  ~ModuleFollowTest() override { host::PlayerSegment::Remove(name_); }
  // The player sends a message and publishes what its module now holds.
  void Play(std::vector<uint8_t> message, int port = 0) {
    gs::GsMemory& memory = memory_[static_cast<size_t>(port)];
    memory.Apply(message);
    host::GsMemoryArea(*segment_).Publish(port, 0, memory.Bytes());
  }
  void Set(gs::Address address, uint8_t value, int port = 0) {
    const uint8_t data[] = {value};
    Play(gs::DataSet(gs::Model::Gs, address, data), port);
  }
  // The attribute of a cell in a style.
  uint8_t Attribute(CellStyle style) {
    PrintCell(console_, 25, 70, "###", 0, style);
    return AttributeAt(25, 72);
  }

  std::string name_ = "/tavlo-monitor-" + std::to_string(::getpid());
  std::unique_ptr<host::PlayerSegment> segment_;
  std::array<gs::GsMemory, 2> memory_;
};

TEST_F(ModuleFollowTest, TheSongsExclusivesShowOnTheScreenInForce) {
  namespace address = gs::address;
  const struct {
    int mode;
    int currentRow;
    gs::Address address;
    uint8_t value;
    int row, column;  // where the value shows
    std::string text;
    CellStyle style;  // the monitor's colour, or red for a part's value off its default
  } cases[] = {
      {2, 1, address::kReverbMacro, 0, 4, 3, "00:Room 1", CellStyle::Followed},
      {2, 1, address::kChorusMacro, 4, 4, 32, "04:Feedback", CellStyle::Followed},
      {3, 1, address::kMasterVolume, 96, 2, 18, " 96", CellStyle::Followed},
      {3, 1, address::PartValue(0, 0x32), 32, 9, Part1CellColumn(Row::Cutoff), " 32",
       CellStyle::Changed},
      {3, Row::VelocityDepth, address::PartValue(2, 0x1A), 20, 11,
       Part1CellColumn(Row::VelocityDepth), " 20", CellStyle::Changed},
      {3, Row::VelocityDepth, address::PartValue(2, 0x1A), 64, 11,
       Part1CellColumn(Row::VelocityDepth), " 64", CellStyle::Followed},
      {4, Row::Pan, address::PartValue(1, 0x19), 48, 10, 28, " 48", CellStyle::Changed},
  };
  model_.systemField = 10;
  for (const auto& c : cases) {
    host_.mode = c.mode;
    model_.currentRow = c.currentRow;
    model_.currentPart = 1;
    Set(c.address, c.value);
    Passes(1);
    EXPECT_EQ(TextAt(c.row, c.column, static_cast<int>(c.text.size())), c.text) << c.text;
    EXPECT_EQ(AttributeAt(c.row, c.column + 2), Attribute(c.style)) << c.text;
  }
  EXPECT_EQ(model_.SystemValues[midi::kReverbMacro], 0);
  EXPECT_EQ(model_.SystemValues[midi::kChorusMacro], 4);
  EXPECT_EQ(model_.SystemValues[midi::kMasterVolume], 96);
  EXPECT_EQ(model_.Value(Row::Cutoff, 1), 32);
  EXPECT_EQ(model_.Value(Row::Volume, 2), 48);
  // The macro brought its level with it: the model has it too.
  EXPECT_EQ(model_.SystemValues[2], 64);
}

TEST_F(ModuleFollowTest, OnlyWhatChangedIsTakenAndTheSelectedPortsModule) {
  Passes(1);
  // An edit the module has not been sent stays until the module changes it.
  model_.Value(Row::Cutoff, 1) = 80;
  Passes(3);
  EXPECT_EQ(model_.Value(Row::Cutoff, 1), 80);
  Set(gs::address::PartValue(0, 0x33), 90);
  Passes(1);
  EXPECT_EQ(model_.Value(Row::Resonance, 1), 90);
  EXPECT_EQ(model_.Value(Row::Cutoff, 1), 80);
  // Port B's module is followed when port B is selected.
  Set(gs::address::PartValue(0, 0x34), 30, 1);
  Passes(1);
  EXPECT_EQ(model_.Value(Row::Attack, 1), 64);
  model_.portB = true;
  Passes(1);
  EXPECT_EQ(model_.Value(Row::Attack, 1), 30);
  EXPECT_EQ(model_.Value(Row::Resonance, 1), 64) << "port B's module holds the reset's";
  // A drum level by exclusive reaches the drum setup the editor keeps.
  Set(gs::address::Drum(0, 2, 38), 20, 1);
  Passes(1);
  EXPECT_EQ(ValueOf(model_, *CellAt(gs::Model::Gs, gs::address::Drum(0, 2, 38), 1)), 20);
  EXPECT_EQ(monitor_.Module().Drum(0, gs::GsDrum::Level, 38), 20);
}

// A part's bend depth the song sets by exclusive is that part's bend range,
// whichever part is the current one, as a message to the module sets it.
TEST_F(ModuleFollowTest, ASongsBendDepthIsThePartsBendRange) {
  host_.mode = 4;
  model_.currentRow = Row::BendRange;
  model_.currentPart = 1;
  Passes(1);
  Set(BendRangeAddress(3), kBendRangeBias + 12);
  Passes(1);
  EXPECT_EQ(model_.Value(Row::BendRange, 3), 12);
  EXPECT_EQ(TextAt(11, Part2CellColumn(Row::BendRange), 3), " 12");
}

}  // namespace
}  // namespace tavlo::params
