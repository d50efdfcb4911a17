#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "SongBytes.h"
#include "gs/Exclusive.h"
#include "host/GsMemoryArea.h"
#include "host/PlayerLocks.h"
#include "player/Playback.h"
#include "player/SongReader.h"

namespace tavlo::player {
namespace {

using namespace testing;
using host::PlayerSegment;
using std::chrono::milliseconds;

struct Sent {
  Bytes message;
  Clock::time_point meant;
};

// Writes into a vector the fixture owns, because Playback takes ownership of the output itself:
// the test can still read the messages, and the vector has to outlive the Playback.
class RecordingOutput final : public PortOutput {
 public:
  explicit RecordingOutput(std::vector<Sent>& sent) : sent_(sent) {}
  host::outputs::OutputStatus Send(std::span<const uint8_t> message,
                                   Clock::time_point meant) override {
    sent_.push_back({Bytes(message.begin(), message.end()), meant});
    return host::outputs::OutputStatus::Ok();
  }

 private:
  std::vector<Sent>& sent_;
};

// A song at 120 quarters a minute (480 ticks each), a bar of 4/4 lasting
// two seconds; playback driven by hand on a clock of the test's own.
class PlaybackTest : public ::testing::Test {
 protected:
  void Load(std::initializer_list<TimedEvent> events, bool portB = false) {
    std::string error;
    auto song = ReadSong(SongFile(1, 480, {Track({{0, Name("Tune")}}), Track(events)}), error);
    ASSERT_TRUE(song) << error;
    song_ = std::move(*song);
    std::string reason;
    PlayerSegment::Remove(name_);
    segment_ = PlayerSegment::Create(name_, reason);
    ASSERT_TRUE(segment_) << reason;
    PlayerTables(*segment_).Set(song_, "/songs/tune.mid");
    std::array<std::unique_ptr<PortOutput>, 2> outputs{std::make_unique<RecordingOutput>(a_),
                                                       nullptr};
    if (portB) outputs[1] = std::make_unique<RecordingOutput>(b_);
    playback_ = std::make_unique<Playback>(song_, *segment_, std::move(outputs));
    playback_->Begin(start_);
  }
  ~PlaybackTest() override {
    playback_.reset();
    PlayerSegment::Remove(name_);
  }
  uint16_t Call(uint16_t ax, uint16_t dx, Bytes data = {}) {
    return playback_->Serve({ax, dx, std::move(data)}).ax;
  }
  std::vector<Bytes> Messages(size_t from = 0) const {
    std::vector<Bytes> out;
    for (size_t i = from; i < a_.size(); ++i) out.push_back(a_[i].message);
    return out;
  }
  Clock::time_point At(int ms) const { return start_ + milliseconds(ms); }
  // A byte of channel 1's entry of port A, as the editor writes it back.
  void WriteTable(size_t base, uint8_t value) const {
    segment_->Byte(PlayerSegment::kControllerTableOffset + base).store(value);
  }
  // The program changes and volumes of channel 1 that what sends, in order.
  Bytes ProgramAndVolume(const std::function<void()>& what) {
    const size_t from = a_.size();
    what();
    Bytes out;
    for (const Bytes& m : Messages(from))
      if (m[0] == 0xC0 || (m[0] == 0xB0 && m[1] == 0x07)) out.insert(out.end(), m.begin(), m.end());
    return out;
  }

  std::string name_ = "/tavlo-test-playback-" + std::to_string(::getpid());
  player::Song song_;
  std::unique_ptr<PlayerSegment> segment_;
  std::vector<Sent> a_, b_;
  std::unique_ptr<Playback> playback_;
  Clock::time_point start_ = Clock::now();
};

TEST_F(PlaybackTest, SendsEachEventAtItsTimeAndLoopsToBarOne) {
  Load({{0, {0x90, 0x3C, 0x64}},
        {1920, {0x80, 0x3C, 0x00}},
        {0, Tempo(250000)},  // bar 2 at twice the speed: one second
        {960, {0x90, 0x3E, 0x64}},
        {960, {0x80, 0x3E, 0x00}}});
  // 1920 ticks at 480 a quarter and 500 ms a quarter are 2000 ms, the note-off's time. From there
  // a quarter lasts 250 ms, so the next 960 ticks take 500 ms and put the second note at 2500.
  EXPECT_EQ(playback_->PlayDue(At(0)), At(2000));
  ASSERT_EQ(a_.size(), 1u);
  EXPECT_EQ(a_[0].meant, At(0));
  EXPECT_EQ(playback_->PlayDue(At(1999)), At(2000));
  EXPECT_EQ(a_.size(), 1u);
  EXPECT_EQ(playback_->Bar(At(1999)), 1);
  EXPECT_EQ(playback_->PlayDue(At(2000)), At(2500));
  EXPECT_EQ(playback_->Bar(At(2000)), 2);
  EXPECT_EQ(playback_->Tempo(At(2000)), 240);
  playback_->PlayDue(At(2999));
  ASSERT_EQ(a_.size(), 3u);
  EXPECT_EQ(a_[2].meant, At(2500));
  // The end comes at three seconds: the song starts again from bar 1.
  playback_->PlayDue(At(3000));
  // Two more: the last note-off and, at the same moment, the first note of the next round.
  ASSERT_EQ(a_.size(), 5u);
  EXPECT_EQ(a_[3].meant, At(3000));
  EXPECT_EQ(a_[4].message, (Bytes{0x90, 0x3C, 0x64}));
  EXPECT_EQ(a_[4].meant, At(3000));
  EXPECT_EQ(Call(0x1000, 0), 1);
}

// The thread wakes for each bar and tempo as it comes, also between events,
// and keeps them in the segment with the volume and the pause.
TEST_F(PlaybackTest, TheSegmentKeepsBarTempoVolumeAndPauseAsTheyChange) {
  Load({{0, {0x90, 0x3C, 0x64}}, {960, Tempo(250000)}, {3840, {0x80, 0x3C, 0x00}}});
  const host::PlayerState state(*segment_);
  using Values = host::PlayerState::Values;
  // The wake expected for a bar or tempo change with no message due, 1 microsecond past it. Tick
  // 960 is at 1000 ms, and the bar's other 960 ticks at the new tempo take 500 ms, so bar 2 starts
  // at 1500.
  const auto justAfter = [&](int ms) { return At(ms) + std::chrono::microseconds(1); };
  EXPECT_EQ(playback_->PlayDue(At(0)), justAfter(1000)) << "the tempo changes inside bar 1";
  EXPECT_EQ(state.Read(), (Values{1, 120, 100, false}));
  EXPECT_EQ(playback_->PlayDue(justAfter(1000)), justAfter(1500)) << "bar 2";
  EXPECT_EQ(state.Read(), (Values{1, 240, 100, false}));
  playback_->PlayDue(justAfter(1500));
  EXPECT_EQ(state.Read(), (Values{2, 240, 100, false}));
  // The services go by the real clock, not the test's.
  Call(0x2200, 45);
  Call(0x2100, 1);
  const auto paused = state.Read();
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->volume, 45);
  EXPECT_TRUE(paused->paused);
  // The bar depends on how much real time has gone by, so it is compared with the segment's value
  // and not with a fixed number.
  EXPECT_EQ(Call(0x1000, 0), paused->bar) << "the service still answers";
}

TEST_F(PlaybackTest, PauseSilencesEveryNoteAndContinueRestoresTheChannels) {
  Load({{0, {0xB1, 0x00, 0x08}},
        {0, {0xC1, 0x05}},
        {0, {0xB1, 0x07, 0x50}},
        {0, {0xB1, 0x40, 0x7F}},  // sustain
        {0, {0x91, 0x3C, 0x64}},
        {0, {0x92, 0x40, 0x64}},
        {240, {0x92, 0x40, 0x00}},
        {240, {0x91, 0x43, 0x64}}});
  // By 300 ms the 0x92 note has ended, through a note-on of velocity 0 at tick 240 (250 ms); the
  // 0x91 note still sounds and its sustain is down, so the pause has just those two to undo.
  playback_->PlayDue(At(300));
  const size_t before = a_.size();
  Call(0x2100, 1);
  EXPECT_TRUE(playback_->Paused());
  EXPECT_EQ(Messages(before), (std::vector<Bytes>{{0x81, 0x3C, 0x00}, {0xB1, 0x40, 0x00}}));
  EXPECT_EQ(segment_->Byte(PlayerSegment::kPausedOffset).load(), 1);
  // Paused, nothing plays and the song's position stands still.
  playback_->PlayDue(At(5000));
  EXPECT_EQ(a_.size(), before + 2);
  Call(0x2200, 50);
  // Counted after the volume call, so that messages from that call stay out of the comparison. The
  // restored volume is 0x50 (80) at 50 percent: 40, 0x28. Sustain and the silenced note are not
  // sent again.
  const size_t resumed = a_.size();
  Call(0x2100, 0);
  EXPECT_EQ(Messages(resumed),
            (std::vector<Bytes>{{0xB1, 0x00, 0x08}, {0xC1, 0x05}, {0xB1, 0x07, 0x28}}));
  // The note due at half a second comes 4.7 seconds later than it would have.
  const size_t continued = a_.size();
  playback_->PlayDue(Clock::now() + milliseconds(10000));
  ASSERT_EQ(a_.size(), continued + 1);
  EXPECT_EQ(a_[continued].message, (Bytes{0x91, 0x43, 0x64}));
}

TEST_F(PlaybackTest, VolumeScalesTheSongsVolumesAndResendsThemAll) {
  Load({{0, {0xB0, 0x07, 0x64}}, {0, {0xB3, 0x07, 0x50}}, {500, {0xB0, 0x07, 0x7F}}}, true);
  playback_->PlayDue(At(0));
  // 0xFF in dx reads the volume without setting it.
  EXPECT_EQ(Call(0x2200, 0x00FF), 100);
  const size_t before = a_.size();
  Call(0x2200, 50);
  EXPECT_EQ(Call(0x2200, 0x00FF), 50);
  const std::vector<Bytes> volumes = Messages(before);
  // One volume message per channel, in channel order, which is why the index below is the channel
  // number.
  ASSERT_EQ(volumes.size(), 16u);
  EXPECT_EQ(volumes[0], (Bytes{0xB0, 0x07, 50}));
  EXPECT_EQ(volumes[3], (Bytes{0xB3, 0x07, 40}));
  EXPECT_EQ(volumes[15], (Bytes{0xBF, 0x07, 50}));  // never set: from 100
  EXPECT_EQ(b_.size(), 16u);                        // port B's channels, too
  playback_->PlayDue(At(600));
  // 127 at 50 percent is 63.5, rounded down. Tick 500 comes at about 521 ms, hence the call at
  // 600.
  EXPECT_EQ(a_.back().message, (Bytes{0xB0, 0x07, 63}));
  // The table shows the song's own value.
  EXPECT_EQ(segment_->Byte(PlayerSegment::kControllerTableOffset + PlayerTables::kVolume).load(),
            127);
}

TEST_F(PlaybackTest, HandedOverBytesGoOutAsWholeMessages) {
  Load({{0, {0x90, 0x3C, 0x64}}, {10, {0x80, 0x3C, 0x00}}});
  const Bytes reset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  // The first 6 of 11 bytes lack the closing F7, so they must be held back; sent early, the song's
  // note would land inside the exclusive message.
  Call(0x2900, 0, Bytes(reset.begin(), reset.begin() + 6));
  playback_->SendHandedOver(At(0));
  EXPECT_TRUE(a_.empty());
  playback_->PlayDue(At(0));  // a song message between the two halves
  Call(0x2900, 0, Bytes(reset.begin() + 6, reset.end()));
  playback_->SendHandedOver(At(0));
  Call(0x2900, 0, {0xC0, 0x07, 0x90, 0x3C});  // a whole message and half of one
  playback_->SendHandedOver(At(0));
  EXPECT_EQ(Messages(), (std::vector<Bytes>{{0x90, 0x3C, 0x64}, reset, {0xC0, 0x07}}));
}

TEST_F(PlaybackTest, ServicesGiveTheVersionAndTheTablesAddresses) {
  Load({{0, {0x99, 0x24, 0x64}}, {0, {0xC2, 0x10}}, {0, {0x93, 0x3C, 0x50}}});
  EXPECT_EQ(Call(0x0000, 0), 0x4061);
  EXPECT_EQ(Call(0x0100, 0), 1);
  const uint16_t title = Call(0x0400, 0);
  std::string text;
  for (size_t i = 0; i < PlayerSegment::kTitleLength; ++i)
    text.push_back(static_cast<char>(segment_->Byte(title + i).load()));
  EXPECT_EQ(text, "Tune" + std::string(62, ' '));
  EXPECT_EQ(segment_->Byte(Call(0x0500, 0)).load(), '/');
  const uint16_t colours = Call(0x0800, 0);
  // The colours follow from the events a channel has in the song, before anything has played:
  // channel 2 has just a program, 3 has a note, 9 is the rhythm channel.
  const uint8_t expected[] = {
      0, 0, PlayerTables::kColourControls, PlayerTables::kColourMelody, 0, 0, 0,
      0, 0, PlayerTables::kColourRhythm};
  for (size_t c = 0; c < std::size(expected); ++c)
    EXPECT_EQ(segment_->Byte(colours + c).load(), expected[c]) << c;
  playback_->PlayDue(At(0));
  // Two bytes per channel, key then velocity, so channel 3 starts at byte 6.
  const uint16_t notes = Call(0x0700, 0);
  EXPECT_EQ(segment_->Byte(notes + 2 * 3).load(), 0x3C);
  EXPECT_EQ(segment_->Byte(notes + 2 * 3 + 1).load(), 0x50);
  const uint16_t controllers = Call(0x0600, 0);
  EXPECT_EQ(segment_->Byte(controllers + PlayerTables::kProgram + 2 * 2).load(), 0x10);
  EXPECT_EQ(segment_->Byte(controllers + PlayerTables::kPan).load(), 64);
}

// What a pause, continue or volume change sends is what the module was last
// sent: the song's values, or an edit sent through the player or written
// into its tables, until the song sets the value again.
TEST_F(PlaybackTest, TheResendStateIsWhatTheModuleWasLastSent) {
  const Bytes songOnly{0xC0, 0x05, 0xB0, 0x07, 0x64};
  enum class Edit { None, SentThrough, WrittenBack, WrittenBackPast127 };
  const struct {
    Edit edit;
    Bytes continued;   // program and volume resent by a continue
    uint8_t volume80;  // channel 1's volume at --volume 80
  } cases[] = {
      {Edit::None, songOnly, 80},
      {Edit::SentThrough, {0xC0, 0x21, 0xB0, 0x07, 0x71}, 90},
      {Edit::WrittenBack, {0xC0, 0x21, 0xB0, 0x07, 0x71}, 90},
      {Edit::WrittenBackPast127, songOnly, 80},
  };
  for (const auto& c : cases) {
    a_.clear();
    Load({{0, {0xC0, 0x05}},
          {0, {0xB0, 0x07, 0x64}},
          {960, {0xC0, 0x06}},
          {0, {0xB0, 0x07, 0x50}},
          {960, {0x80, 0x3C, 0x00}}});
    playback_->PlayDue(At(0));
    switch (c.edit) {
      case Edit::None:
        break;
      case Edit::SentThrough:
        Call(0x2900, 0, {0xC0, 0x21, 0xB0, 0x07, 0x71});
        playback_->SendHandedOver(At(0));
        break;
      case Edit::WrittenBack:
        WriteTable(PlayerTables::kProgram, 0x21);
        WriteTable(PlayerTables::kVolume, 0x71);
        break;
      case Edit::WrittenBackPast127:
        WriteTable(PlayerTables::kVolume, 0xC8);
        break;
    }
    EXPECT_EQ(ProgramAndVolume([&] { Call(0x2100, 1), Call(0x2100, 0); }), c.continued)
        << static_cast<int>(c.edit);
    EXPECT_EQ(ProgramAndVolume([&] { Call(0x2200, 80); }), (Bytes{0xB0, 0x07, c.volume80}))
        << static_cast<int>(c.edit);
    // The song sets both again at one second: its values stand from then on.
    playback_->PlayDue(Clock::now() + milliseconds(1000));
    Call(0x2200, 100);
    EXPECT_EQ(ProgramAndVolume([&] { Call(0x2100, 1), Call(0x2100, 0); }),
              (Bytes{0xC0, 0x06, 0xB0, 0x07, 0x50}))
        << static_cast<int>(c.edit);
  }
}

// A GS data set as a song's exclusive event.
Bytes SongDataSet(gs::Address address, std::initializer_list<uint8_t> data) {
  return Exclusive(gs::DataSet(gs::Model::Gs, address, Bytes(data)));
}

// The module's memory as the segment shows it.
gs::GsMemory Published(const PlayerSegment& segment, int port) {
  const host::GsMemoryArea area(segment);
  gs::GsMemory memory;
  for (size_t chunk = 0; chunk < host::GsMemoryArea::kChunks; ++chunk) {
    std::array<uint8_t, host::GsMemoryArea::kChunkBytes> bytes{};
    uint32_t count = 0;
    EXPECT_TRUE(area.ReadChunk(port, chunk, bytes, count));
    memory.Load(chunk * host::GsMemoryArea::kChunkBytes,
                std::span(bytes).first(host::GsMemoryArea::ChunkSize(chunk)));
  }
  return memory;
}

using gs::GsPart;
using gs::GsSystem;
namespace address = gs::address;

// A song that sets its effects, a part's cutoff and level and the master
// volume by exclusive, and part 2's pan and part 3's level by controller.
const std::initializer_list<TimedEvent> kExclusiveSong = {
    {0, SongDataSet(address::kReverbMacro, {0x00})},  // Room 1
    {0, SongDataSet(address::kChorusMacro, {0x04})},  // Chorus 5
    {0, SongDataSet(address::PartValue(0, 0x32), {32})},
    {0, SongDataSet(address::PartValue(1, 0x19), {48})},
    {0, SongDataSet(address::kMasterVolume, {96})},
    {0, {0xB1, 0x0A, 0x20}},
    {0, {0xB2, 0x07, 0x50}},
    {0, {0x91, 0x3C, 0x64}},
    {480, {0x81, 0x3C, 0x00}}};

TEST_F(PlaybackTest, TheSegmentHoldsWhatTheModuleWasSent) {
  Load(kExclusiveSong);
  const host::GsMemoryArea area(*segment_);
  ASSERT_TRUE(area.Present());
  EXPECT_EQ(Published(*segment_, 0), gs::GsMemory());
  std::vector<uint32_t> counts;
  for (size_t chunk = 0; chunk < area.kChunks; ++chunk) counts.push_back(area.ChunkCount(0, chunk));
  const uint32_t changes = area.ChangeCount();
  playback_->PlayDue(At(0));
  const gs::GsMemory memory = Published(*segment_, 0);
  EXPECT_EQ(memory, playback_->Module(0).Memory());
  EXPECT_EQ(memory.System(GsSystem::ReverbMacro), 0);
  EXPECT_EQ(memory.System(GsSystem::ChorusMacro), 4);
  EXPECT_EQ(memory.System(GsSystem::MasterVolume), 96);
  EXPECT_EQ(memory.Part(0, GsPart::Cutoff), 32);
  EXPECT_EQ(memory.Part(1, GsPart::Level), 48);
  EXPECT_EQ(memory.Part(1, GsPart::Pan), 0x20);
  EXPECT_EQ(memory.Part(2, GsPart::Level), 0x50);
  // The controller tables show the level the exclusive set, too.
  EXPECT_EQ(
      segment_->Byte(PlayerSegment::kControllerTableOffset + PlayerTables::kVolume + 2).load(), 48);
  EXPECT_GT(area.ChangeCount(), changes);
  // Only the chunks of the system and of parts 1-3 changed: the drum maps'
  // and the other parts' are not read again.
  const auto changed = [&](int storage) {
    const size_t chunk = static_cast<size_t>(storage) / area.kChunkBytes;
    return area.ChunkCount(0, chunk) != counts[chunk];
  };
  EXPECT_TRUE(changed(gs::storage::kSystem + 0x130));
  EXPECT_TRUE(changed(gs::storage::kParts + gs::GsBlockOfPart(1) * gs::storage::kBlock));
  EXPECT_FALSE(changed(gs::storage::kParts + gs::GsBlockOfPart(5) * gs::storage::kBlock));
  EXPECT_FALSE(changed(gs::storage::kDrumMaps));
  EXPECT_EQ(Published(*segment_, 1), gs::GsMemory());
}

TEST_F(PlaybackTest, ContinueAndVolumeSendWhatTheModuleHolds) {
  Load(kExclusiveSong);
  playback_->PlayDue(At(0));
  Call(0x2100, 1);
  Call(0x2200, 50);
  const size_t from = a_.size();
  Call(0x2100, 0);
  const std::vector<Bytes> sent = Messages(from);
  // The module's values by exclusive, the parts' levels and pans as their
  // controllers (scaled), and part 2's level the exclusive left it at.
  const auto has = [&](const Bytes& m) {
    return std::find(sent.begin(), sent.end(), m) != sent.end();
  };
  EXPECT_TRUE(has(gs::DataSet(gs::Model::Gs, address::kMasterVolume, Bytes{96})));
  EXPECT_TRUE(has(gs::DataSet(gs::Model::Gs, address::kReverbMacro, Bytes{0})));
  EXPECT_TRUE(has(gs::DataSet(gs::Model::Gs, address::kChorusMacro, Bytes{4})));
  EXPECT_TRUE(has(gs::DataSet(gs::Model::Gs, address::PartValue(0, 0x32), Bytes{32})));
  EXPECT_TRUE(has(Bytes{0xB1, 0x07, 24}));
  EXPECT_TRUE(has(Bytes{0xB1, 0x0A, 0x20}));
  EXPECT_TRUE(has(Bytes{0xB2, 0x07, 40}));
  EXPECT_FALSE(has(gs::DataSet(gs::Model::Gs, address::PartValue(1, 0x19), Bytes{48})));
  // A module brought to the defaults and sent all of it holds what this one does.
  gs::GsMemory module;
  for (const Bytes& m : sent) module.Apply(m);
  EXPECT_EQ(module.System(GsSystem::ReverbTime),
            playback_->Module(0).Memory().System(GsSystem::ReverbTime));
  EXPECT_EQ(module.Part(0, GsPart::Cutoff), 32);
  EXPECT_EQ(Call(0x2200, 0x00FF), 50);
  const size_t volumes = a_.size();
  Call(0x2200, 100);
  EXPECT_EQ(Messages(volumes)[1], (Bytes{0xB1, 0x07, 48}));
}

// At 50 %, a part level the song sets by exclusive goes out halved, as a
// controller 7 does; the module's memory keeps the song's value.
TEST_F(PlaybackTest, AtAVolumeTheSongsExclusivePartLevelsAreScaled) {
  Load({{0, {0x90, 0x3C, 0x64}},
        {480, SongDataSet(address::PartValue(1, 0x19), {0x30, 0x41})},
        {0, SongDataSet(address::PartValue(1, 0x1A), {0x30})}});
  Call(0x2200, 50);
  playback_->PlayDue(At(0));
  playback_->PlayDue(At(600));
  const std::vector<Bytes> sent = Messages();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2],
            gs::DataSet(gs::Model::Gs, address::PartValue(1, 0x19), Bytes{0x18, 0x41}));
  EXPECT_EQ(sent.back(), gs::DataSet(gs::Model::Gs, address::PartValue(1, 0x1A), Bytes{0x30}));
  EXPECT_EQ(playback_->Module(0).Memory().Part(1, GsPart::Level), 0x30);
}

// kebri --bar 9: the module after the seek's burst holds what it holds after
// playing through to bar 9 (bars of two seconds here).
TEST_F(PlaybackTest, ASeekSendsTheStateTheSongHasAtTheBar) {
  const std::initializer_list<TimedEvent> song = {
      {0, {0xC0, 0x05}},
      {0, {0xB0, 0x07, 0x64}},
      {0, SongDataSet(address::kReverbMacro, {0x02})},
      {0, {0x90, 0x3C, 0x64}},
      {3840, {0x80, 0x3C, 0x00}},
      {0, {0xB1, 0x00, 0x08}},
      {0, {0xC1, 0x09}},
      {0, {0xB1, 0x0A, 0x14}},
      {0, {0xE0, 0x00, 0x50}},
      {0, SongDataSet(address::PartValue(0, 0x32), {30})},
      {3840, SongDataSet(address::Drum(0, 2, 38), {20})},
      {0, {0xC9, 0x10}},  // a new kit: its map back at the defaults
      {0, SongDataSet(address::Drum(0, 2, 40), {30})},
      {3840, SongDataSet(address::kMasterVolume, {90})},
      {0, {0xB0, 0x07, 0x46}},
      {3840, {0x91, 0x40, 0x64}},
      {1920, {0x81, 0x40, 0x00}}};
  Load(song);
  // In steps: a player held up too long skips what it missed.
  for (int ms = 0; ms < 16000; ms += 100) playback_->PlayDue(At(ms));
  const gs::GsMemory through = playback_->Module(0).Memory();
  EXPECT_EQ(through.Drum(0, gs::GsDrum::Level, 40), 30);

  Load(song);
  a_.clear();  // the last player's end
  const auto seekAt = Clock::now();
  EXPECT_EQ(Call(0x1100, 9), 9);
  EXPECT_EQ(playback_->Module(0).Memory(), through);
  EXPECT_EQ(Published(*segment_, 0), through);
  // What went out brings a module, whatever it held, to the same memory
  // (a module takes controllers 0, 7, 10, 91 and 93 into its parts too).
  const host::GsMemoryArea scratch(*segment_);
  ModuleState module(scratch, 1);
  module.Follow(gs::DataSet(gs::Model::Gs, address::kMasterVolume, Bytes{10}));
  for (const Bytes& m : Messages()) module.Follow(m);
  EXPECT_EQ(module.Memory(), through);
  const auto has = [&](const Bytes& m) {
    const auto sent = Messages();
    return std::find(sent.begin(), sent.end(), m) != sent.end();
  };
  EXPECT_TRUE(has(Bytes{0xB1, 0x00, 0x08}));
  EXPECT_TRUE(has(Bytes{0xC1, 0x09}));
  EXPECT_TRUE(has(Bytes{0xB0, 0x07, 0x46}));
  EXPECT_TRUE(has(Bytes{0xE0, 0x00, 0x50}));
  EXPECT_FALSE(has(Bytes{0x90, 0x3C, 0x64}));
  // The reset first, the rest paced after it; the song goes on at bar 9.
  EXPECT_EQ(a_.front().message[7], 0x7F);
  EXPECT_GE(a_.back().meant - a_.front().meant, milliseconds(50));
  const size_t burst = a_.size();
  playback_->PlayDue(seekAt + milliseconds(1000));
  ASSERT_EQ(a_.size(), burst + 1);
  EXPECT_EQ(a_.back().message, (Bytes{0x91, 0x40, 0x64}));
  EXPECT_EQ(playback_->Bar(seekAt + milliseconds(1000)), 9);
}

// Part 3's volume locked at 40: the song's controller 7 on channel 3 and
// its exclusive at 40 13 19 stay away from the module; an exclusive that
// holds other values too goes out without the level, its checksum right.
TEST_F(PlaybackTest, ALockedValueKeepsTheSongsMessagesForItAway) {
  const auto part3 = address::PartValue(2, 0x19);
  Load({{0, {0xB2, 0x07, 0x64}},
        {0, {0xB0, 0x07, 0x50}},
        {0, SongDataSet(part3, {0x64})},
        {0, SongDataSet(part3, {0x5A, 0x40, 0x41, 0x1E})},
        {480, Exclusive({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})},
        {0, {0xB2, 0x07, 0x70}},
        {480, {0xB2, 0x07, 0x71}}});
  const host::PlayerLocks locks(*segment_);
  host::PlayerLock controller{host::PlayerProtocol::Locks::kController, 0, {2, 7, 0}, 40};
  host::PlayerLock level{host::PlayerProtocol::Locks::kAddress, 0, {0x40, 0x13, 0x19}, 40};
  ASSERT_TRUE(locks.Add(controller));
  ASSERT_TRUE(locks.Add(level));
  EXPECT_EQ(locks.Entries().size(), 2u);
  playback_->PlayDue(At(400));
  EXPECT_EQ(Messages(),
            (std::vector<Bytes>{
                {0xB0, 0x07, 0x50},
                gs::DataSet(gs::Model::Gs, address::PartValue(2, 0x1A), Bytes{0x40, 0x41, 0x1E}),
            }));
  // The module the player keeps did not take them either.
  EXPECT_EQ(playback_->Module(0).Memory().Part(2, GsPart::Level), 100);
  EXPECT_EQ(playback_->Module(0).Memory().Part(2, GsPart::Pan), 0x1E);
  // The song's GS reset does not free the held volume: it goes again.
  playback_->PlayDue(At(600));
  ASSERT_EQ(a_.size(), 5u);
  EXPECT_EQ(a_[3].message, gs::DataSet(gs::Model::Gs, part3, Bytes{40}));
  EXPECT_EQ(a_[4].message, (Bytes{0xB2, 0x07, 40}));
  EXPECT_EQ(playback_->Module(0).Memory().Part(2, GsPart::Level), 40);
  locks.Remove(controller);
  locks.Remove(level);
  EXPECT_TRUE(locks.Entries().empty());
  playback_->PlayDue(At(1000));
  ASSERT_GT(a_.size(), 5u);
  EXPECT_EQ(a_[5].message, (Bytes{0xB2, 0x07, 0x71}));
}

}  // namespace
}  // namespace tavlo::player
