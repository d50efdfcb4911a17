// The setup leaves through .syx, .def and SMF files and comes back through
// Load, value for value; other programs' files come in through Load too.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "FilesFixture.h"
#include "files/SettingsFile.h"
#include "files/SettingsFiles.h"
#include "files/SetupFiles.h"
#include "files/SetupImport.h"
#include "files/SetupRead.h"
#include "files/SetupSmf.h"
#include "gs/Exclusive.h"
#include "params/ModelAddresses.h"
#include "params/ModelSetUp.h"
#include "player/SongBytes.h"
#include "player/SongReader.h"
#include "smf/SmfWriter.h"

namespace tavlo::files::testing {
namespace {

using params::ModelCell;
namespace Row = params::Row;
using Bytes = std::vector<uint8_t>;

std::span<const uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class SetupExchangeTest : public FilesFixture {
 protected:
  // The drum notes above 88 are no values of the module: the files give
  // them the module's own.
  static bool Exchanged(const ModelCell& cell) {
    return cell.table != ModelCell::Table::Drum || cell.row < 62;
  }
  // Every value the module keeps, and every bend range, at a random value
  // the model and the module both hold. The Patch window's bend depth is
  // the current part's bend range on the module.
  void Scramble(bool uniqueChannels) {
    std::mt19937 random(24);
    for (const ModelCell& cell : params::CellsInTheModule()) {
      if (!Exchanged(cell)) continue;
      const auto at = params::MemoryAddressOf(cell, model_.currentPart);
      const params::CellRange range = params::RangeOf(model_, cell);
      for (int attempt = 0; attempt < 20; ++attempt) {
        const int value = std::uniform_int_distribution(range.minimum, range.maximum)(random);
        gs::GsMemory memory;
        const Bytes data = {static_cast<uint8_t>(value)};
        if (value <= 0x7F && memory.Apply(gs::DataSet(at->model, at->address, data)).Taken()) {
          params::SetValue(model_, cell, value);
          break;
        }
      }
    }
    for (int part = 1; part <= params::kParts; ++part)
      model_.Value(Row::BendRange, part) =
          static_cast<int16_t>(std::uniform_int_distribution(0, 24)(random));
    model_.PatchControlTable[1][1] = static_cast<int16_t>(
        params::kBendRangeBias + model_.Value(Row::BendRange, model_.currentPart));
    if (uniqueChannels) {
      // Channel messages reach every part of their channel: one part each.
      std::array<int, params::kParts> channels;
      std::iota(channels.begin(), channels.end(), 0);
      std::shuffle(channels.begin(), channels.end(), random);
      for (int part = 1; part <= params::kParts; ++part)
        model_.Value(Row::Channel, part) = static_cast<int16_t>(channels[part - 1]);
    }
  }
  void Fresh() {
    InitParameterModel(model_, send_.Templates());
    model_.PartValueTable[Row::PartialReserve][params::kMaximumColumn] = 24;
    ClearSent();
  }
  // The cells whose values differ from saved's.
  std::vector<std::string> Differences(const params::ParameterModel& saved) const {
    std::vector<std::string> differences;
    std::vector<ModelCell> cells = params::CellsInTheModule();
    for (int part = 1; part <= params::kParts; ++part)
      cells.push_back({ModelCell::Table::PartValue, Row::BendRange, part});
    for (const ModelCell& cell : cells)
      if (Exchanged(cell) && params::ValueOf(model_, cell) != params::ValueOf(saved, cell))
        differences.push_back(std::to_string(static_cast<int>(cell.table)) + ":" +
                              std::to_string(cell.row) + "," + std::to_string(cell.column));
    return differences;
  }
  std::string RowText() const { return TextAt(25, 7, 46); }

  SettingsFiles settings_{console_, model_, send_};
  SetupFiles setup_{console_, model_, send_, settings_};
};

TEST_F(SetupExchangeTest, SavesSyxLoadsIntoAFreshEditorValueForValue) {
  Scramble(false);
  const params::ParameterModel saved = model_;
  std::string name = PathOf("live");
  ASSERT_TRUE(settings_.SaveSettings(name, {}));
  const std::string syx = Read("live.syx");
  ASSERT_TRUE(syx.starts_with(std::string("\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 11)));
  const SetupRead read = ReadSetup(AsBytes(syx));
  EXPECT_EQ(read.broken, 0);
  for (const Message& message : read.messages)
    EXPECT_EQ(gs::ParseExclusive(message).status, gs::Exclusive::Status::Valid);

  Fresh();
  setup_.LoadSetup(PathOf("live.syx"));
  EXPECT_EQ(Differences(saved), std::vector<std::string>{});
  EXPECT_EQ(Beeps(), 0);
  EXPECT_NE(RowText().find(" values taken, 0 unknown."), std::string::npos) << RowText();
  // What changed went to the module: part 2's volume on its receive channel.
  const std::string volume = Hex({static_cast<uint8_t>(0xB0 | model_.Channel(2)), 0x07,
                                  static_cast<uint8_t>(model_.Value(Row::Volume, 2))});
  const auto sent = SentTexts();
  EXPECT_NE(std::find(sent.begin(), sent.end(), volume), sent.end()) << volume;
}

TEST_F(SetupExchangeTest, TheSmfExportLoadsBackTheSameModel) {
  Scramble(true);
  model_.Value(Row::Channel, 5) = model_.Value(Row::Channel, 6);  // two parts on one channel
  const params::ParameterModel saved = model_;
  const std::string smf = SetupSmfFile(model_);
  std::string error;
  const auto song = player::ReadSong(AsBytes(smf), error);
  ASSERT_TRUE(song) << error;
  EXPECT_EQ(song->format, 1);
  EXPECT_EQ(song->trackCount, 1);
  EXPECT_EQ(song->title, "GS setup");
  EXPECT_EQ(song->endTick % (4 * kSetupTicksPerQuarter), 0u);

  Fresh();
  setup_.LoadSetupFrom(smf, "setup.mid");
  EXPECT_EQ(Differences(saved), std::vector<std::string>{});
  EXPECT_NE(RowText().find(" 0 unknown."), std::string::npos) << RowText();
}

TEST_F(SetupExchangeTest, ADefWrittenBySaveLoadsBackTheSame) {
  // What the message list holds with every control change listed (/S:
  // 1234567): Part1 and Part2 rows, the system, the partial reserve, notes
  // 27-88 of the drum setup and the display.
  std::mt19937 random(7);
  const auto any = [&](int low, int high) {
    return std::uniform_int_distribution(low, high)(random);
  };
  for (int part = 1; part <= params::kParts; ++part) {
    for (int row = Row::VibratoRate; row <= Row::VelocityOffset; ++row)
      model_.Value(row, part) = static_cast<int16_t>(
          any(params::RangeOf(model_, {ModelCell::Table::PartValue, row, part}).minimum,
              model_.Value(row, params::kMaximumColumn)));
    model_.Value(Row::Volume, part) = static_cast<int16_t>(any(0, 127));
    model_.Value(Row::Pan, part) = static_cast<int16_t>(any(1, 127));
    model_.Value(Row::BendRange, part) = static_cast<int16_t>(any(0, 24));
    model_.Value(Row::Bank, part) = static_cast<int16_t>(any(0, 8));
    model_.Value(Row::Program, part) = static_cast<int16_t>(any(0, 127));
  }
  model_.SystemValues[params::kReverbMacro] = 2;
  model_.SystemValues[params::kMasterVolume] = 99;
  for (int n = 0; n < 62; ++n) model_.DrumValues[n][any(0, 4)] = static_cast<uint8_t>(any(0, 127));
  model_.displayPattern[3] = 0x15;
  model_.drumKitMarker = model_.Value(Row::Program, 10);
  const params::ParameterModel saved = model_;
  std::string name = PathOf("list");
  ExportOptions everyRow;
  everyRow.selection = "1234567";
  ASSERT_TRUE(settings_.SaveSettings(name, everyRow));

  Fresh();
  model_.drumKitMarker = saved.drumKitMarker;
  setup_.LoadSetup(PathOf("list.def"));
  for (int row = Row::VibratoRate; row <= Row::BendRange; ++row)
    for (int part = 1; part <= params::kParts; ++part)
      EXPECT_EQ(model_.Value(row, part), saved.Value(row, part)) << row << " " << part;
  EXPECT_TRUE(std::equal(saved.SystemValues.begin(), saved.SystemValues.begin() + 11,
                         model_.SystemValues.begin()));
  EXPECT_EQ(model_.DrumValues, saved.DrumValues);
  EXPECT_EQ(model_.displayPattern, saved.displayPattern);
  EXPECT_NE(RowText().find(" 0 unknown."), std::string::npos) << RowText();
}

// The kind comes from the bytes, whatever the name says; a file of no
// setup changes nothing and sends nothing.
TEST_F(SetupExchangeTest, TheFileKindIsToldByItsContent) {
  using namespace std::string_literals;
  const std::string reset = "\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7"s;
  const std::string volume = "\xF0\x41\x10\x42\x12\x40\x11\x19\x33\x63\xF7"s;  // part 1 to 51
  struct Case {
    std::string name, bytes, row25;
    int volume;  // part 1's afterwards
  };
  const Case cases[] = {
      {"a.syx", reset + volume, "          Load : 1 values taken, 0 unknown.", 51},
      {"b.mid", volume + "\x90\x3C", "          Load : 1 values taken, 1 unknown.", 51},
      // Cut short, another maker's, a controller the module has no value of, a stray byte.
      {"c.syx", "\xF0\x41"s + volume + "\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7\xB0\x01\x05\x33"s,
       "          Load : 1 values taken, 4 unknown.", 51},
      {"d.def", "@SEND F0 41 10 42 12 40 11 19 33 63 F7   ; (1, 51)\r\n@SEND XY\r\n",
       "          Load : 1 values taken, 1 unknown.", 51},
      // A cutoff of 105: the module has it, the editor keeps at most 80.
      {"h.syx", "\xF0\x41\x10\x42\x12\x40\x11\x32\x69\x14\xF7"s,
       "          Load : 0 values taken, 1 unknown.", 100},
      {"e.syx", "hello", "         **Err : Not a setup file.", 100},
      {"f.syx", "MThd\0\0\0\x06"s, "         **Err : Damaged MIDI file.", 100},
      {"g.ex", "", "         **Err : Not a setup file.", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const int beeps = Beeps();
    Write(c.name, c.bytes);
    setup_.LoadSetup(PathOf(c.name));
    EXPECT_EQ(RowText().substr(0, 46), c.row25 + std::string(46 - c.row25.size(), ' '));
    EXPECT_EQ(model_.Value(Row::Volume, 1), c.volume);
    const bool refused = c.row25.find("**Err") != std::string::npos;
    EXPECT_EQ(Beeps() - beeps, refused ? 1 : 0);
    if (refused) {
      EXPECT_TRUE(Sent().empty());
    }
  }
  // A settings file under another name loads as Load loads it.
  Fresh();
  model_.Value(Row::Volume, 1) = 77;
  Write("saved.syx", EncodeSettings(model_));
  Fresh();
  setup_.LoadSetup(PathOf("saved.syx"));
  EXPECT_EQ(model_.Value(Row::Volume, 1), 77);
}

TEST_F(SetupExchangeTest, ChannelMessagesReachThePartsOfTheirChannel) {
  model_.Value(Row::Channel, 3) = 0;  // parts 1 and 3 on channel 1, part 2 on none
  model_.Value(Row::Channel, 2) = Row::ChannelOff;
  const std::vector<Message> messages = {{0xB0, 0x07, 0x20}, {0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00},
                                         {0xB0, 0x06, 0x0C}, {0xB0, 0x63, 0x01}, {0xB0, 0x06, 0x05},
                                         {0xC0, 0x10},       {0xB1, 0x07, 0x21}};
  const SetupTaken taken = TakeSetup(messages, 0, model_);
  for (const int part : {1, 3}) {
    EXPECT_EQ(model_.Value(Row::Volume, part), 0x20) << part;
    EXPECT_EQ(model_.Value(Row::BendRange, part), 12) << part;
    EXPECT_EQ(model_.Value(Row::Program, part), 0x10) << part;
  }
  EXPECT_EQ(model_.Value(Row::Volume, 2), 100);
  // The data entry after an NRPN is not understood; channel 2's volume
  // reaches no part but is understood.
  EXPECT_EQ(taken.notUnderstood, 1);
  EXPECT_EQ(taken.values, 2 + 2 + 2);
}

// Each message waits for the one before to leave the cable (10 bits a byte
// at 31250 baud) and, after a data set, 20 ms more, 50 ms after the reset.
TEST(SetupLayout, MessagesFollowByWireTimeInWholeMeasures) {
  const std::vector<Message> messages = {
      {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
      {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x33, 0x43, 0xF7},
      {0xB0, 0x07, 0x64},
      {0xC0, 0x05}};
  const SetupMeasure setup = LayOutSetup(messages, 480);
  ASSERT_EQ(setup.messages.size(), 4u);
  // 11 bytes: 3.52 ms, + 50 ms: 51.38 ticks of 1.0417 ms, so 52; + 20 ms:
  // 22.58, so 23; 3 bytes: 0.96 ms, so 1.
  const uint32_t expected[] = {0, 52, 52 + 23, 52 + 23 + 1};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(setup.messages[i].tick, expected[i]) << i;
  EXPECT_EQ(setup.ticks, 1920u);
  std::vector<Message> many(300, messages[1]);  // 300 x 23.52 ms: four measures
  EXPECT_EQ(LayOutSetup(many, 96).ticks, 4u * 4 * 96);
}

TEST_F(SetupExchangeTest, TheSongTakesTheSetupInPlaceOfItsOwn) {
  using namespace player::testing;
  model_.Value(Row::Volume, 1) = 90;
  const Bytes file = SongFile(
      1, 96,
      {Track({{0, Name("Song")}, {0, Tempo(600000)}, {192, Tempo(400000)}}),
       Track({{0, {0xB0, 0x07, 0x10}},
              {0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
              {10, {0x90, 0x3C, 0x64}},
              {86, {0xB0, 0x07, 0x11}},
              {0, {0x80, 0x3C, 0x00}},
              {96, {0x90, 0x3E, 0x64}},
              {48, {0x80, 0x3E, 0x00}}})});
  std::string error;
  const auto song = player::ReadSong(file, error);
  ASSERT_TRUE(song) << error;
  const auto written = SongWithSetup(*song, model_, error);
  ASSERT_TRUE(written) << error;
  const auto back = player::ReadSong(AsBytes(*written), error);
  ASSERT_TRUE(back) << error;

  const uint32_t shift = LayOutSetup(SetupAsSent(model_), 96).ticks;
  EXPECT_EQ(shift % (4 * 96), 0u);
  EXPECT_EQ(back->title, "Song");
  EXPECT_EQ(back->trackCount, 3);
  // Before the shift: only the setup, which starts with the reset and
  // sets part 1's volume to 90; the song's own volume 16 is gone.
  std::vector<std::pair<uint32_t, Bytes>> after;
  bool ownVolume = false, setupVolume = false;
  for (const player::SongEvent& event : back->events) {
    const Bytes bytes(back->bytes.begin() + event.offset,
                      back->bytes.begin() + event.offset + event.length);
    if (event.tick < shift) {
      ownVolume |= bytes == Bytes{0xB0, 0x07, 0x10};
      setupVolume |= bytes == Bytes{0xB0, 0x07, 90};
    } else {
      after.emplace_back(event.tick - shift, bytes);
    }
  }
  EXPECT_FALSE(ownVolume);
  EXPECT_TRUE(setupVolume);
  const std::vector<std::pair<uint32_t, Bytes>> expected = {{10, {0x90, 0x3C, 0x64}},
                                                            {96, {0xB0, 0x07, 0x11}},
                                                            {96, {0x80, 0x3C, 0x00}},
                                                            {192, {0x90, 0x3E, 0x64}},
                                                            {240, {0x80, 0x3E, 0x00}}};
  EXPECT_EQ(after, expected);
  // The setup's tempo, then the song's at its own ticks after it.
  ASSERT_EQ(back->tempos.size(), 3u);
  EXPECT_EQ(back->tempos[0].microsecondsPerQuarter, 500000u);
  EXPECT_EQ(back->tempos[1].tick, shift);
  EXPECT_EQ(back->tempos[1].microsecondsPerQuarter, 600000u);
  EXPECT_EQ(back->tempos[2].tick, shift + 192);
  EXPECT_EQ(back->endTick, shift + 240);
}

}  // namespace
}  // namespace tavlo::files::testing
