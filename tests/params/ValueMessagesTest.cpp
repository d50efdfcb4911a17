/*
 * Checks which MIDI messages go out when a set of stored values is sent. Each test stores values
 * in the model, hands their places in SetupCells() to SendSetupValues, and cuts the recorded bytes
 * back into whole messages to compare. The cases cover the order of messages, values that travel
 * together as a block or bulk, and values handed to the player through the host.
 */
#include <algorithm>

#include "ScreenFixture.h"
#include "host/PlayerProtocol.h"
#include "host/outputs/MessageAssembler.h"
#include "params/ModelSnapshot.h"
#include "params/ValueMessages.h"

namespace tavlo::params::testing {
namespace {

using Table = ModelCell::Table;
using Bytes = std::vector<uint8_t>;

// A cell that is not in SetupCells() gives the list's size, one past the last place, and nothing
// here reports it.
uint16_t PlaceOf(const ModelCell& cell) {
  const auto cells = SetupCells();
  return static_cast<uint16_t>(std::find(cells.begin(), cells.end(), cell) - cells.begin());
}

class ValueMessagesTest : public ScreenFixture {
 protected:
  // Stores the values and sends them, in SetupCells() order as the history
  // gives them; returns the messages sent.
  std::vector<Bytes> Send(const std::vector<std::pair<ModelCell, int>>& values) {
    std::vector<uint16_t> places;
    for (const auto& [cell, value] : values) {
      SetValue(model_, cell, value);
      places.push_back(PlaceOf(cell));
    }
    // Tests may list values in any order; sorting the places restores the SetupCells() order.
    std::sort(places.begin(), places.end());
    ClearSent();
    SendSetupValues(send_, host_, model_, places);
    std::vector<Bytes> messages;
    host::outputs::MessageAssembler assembler;
    // Feed gives an empty result until a byte completes a message, so an unfinished one at the end
    // is not returned.
    for (const uint8_t byte : Sent())
      if (const auto message = assembler.Feed(byte); !message.empty())
        messages.emplace_back(message.begin(), message.end());
    return messages;
  }
};

TEST_F(ValueMessagesTest, OneMessagePerValueAndTheChannelBeforeWhatGoesOnIt) {
  for (int part = 1; part <= kParts; ++part)
    model_.Value(Row::Channel, part) = static_cast<int16_t>(part - 1);
  // Part 2 moves to channel 5, where part 6 already is. Its volume goes out as B5, so the channel
  // must arrive first or part 2 would miss it.
  const auto sent = Send({{{Table::PartValue, Row::Volume, 2}, 90},
                          {{Table::PartValue, Row::Channel, 2}, 5},
                          {{Table::PartValue, Row::VibratoRate, 1}, 80},
                          {{Table::SystemValue, 10}, 100}});
  // The byte before F7 is the Roland checksum: 40+00+04+64 is A8 hex, its low seven bits are 28,
  // and 80-28 gives 58.
  EXPECT_EQ(sent,
            (std::vector<Bytes>{{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x64, 0x58, 0xF7},
                                {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x02, 0x05, 0x27, 0xF7},
                                {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x30, 0x50, 0x2F, 0xF7},
                                {0xB5, 0x07, 0x5A}}));
}

TEST_F(ValueMessagesTest, BlocksGoWholeAndManyDrumValuesAsTheBulk) {
  const auto blocks = Send({{{Table::PartValue, Row::PartialReserve, 1}, 4},
                            {{Table::PartValue, Row::PartialReserve, 10}, 2},
                            {{Table::PatchControl, 0, kScaleTuningColumn}, 70},
                            {{Table::PatchControl, 11, kScaleTuningColumn}, 60},
                            {{Table::DisplayPattern, 3}, 0x1F}});
  // Five values make three messages. One with a single data byte is 11 bytes long, so sixteen
  // parts give 26, twelve notes 22 and a 64-byte pattern 74.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].size(), 11u + 15u);  // 40 01 10, sixteen parts
  EXPECT_EQ((Bytes(blocks[0].begin() + 5, blocks[0].begin() + 10)),
            (Bytes{0x40, 0x01, 0x10, 0x02, 0x04}));  // part 10, then part 1
  EXPECT_EQ(blocks[1].size(), 11u + 11u);            // 40 11 40, twelve notes
  EXPECT_EQ(blocks[1][8], 70);
  EXPECT_EQ(blocks[2].size(), 74u);

  EXPECT_EQ(Send({{{Table::Drum, 9, 0}, 100}, {{Table::Drum, 10, 1}, 30}}).size(), 2u);
  std::vector<std::pair<ModelCell, int>> many;
  for (int note = 0; note < 9; ++note) many.push_back({{Table::Drum, note, 0}, 90});
  many.push_back({{Table::Drum, 0, 4}, 70});  // pitch is no part of the bulk
  // Ten values sent singly would make ten messages; here the nine of column 0 become eight bulk
  // messages and the pitch follows alone.
  const auto bulk = Send(many);
  ASSERT_EQ(bulk.size(), 9u);
  EXPECT_EQ(bulk[0][5], 0x49);
  // Dropping five header bytes, the checksum and F7 leaves address and value: the table's note 0
  // is key 27.
  EXPECT_EQ((Bytes(bulk[8].begin() + 5, bulk[8].end() - 2)), (Bytes{0x41, 0x01, 27, 70}));
}

TEST_F(ValueMessagesTest, APlayerThatKeepsTheControllersTakesTheValue) {
  // Set before Send, which passes host_ on. Only the writes host_ records matter here, so the
  // returned messages are ignored.
  host_.versionWord = host::PlayerProtocol::Version::kWriteBack + 1;
  Send({{{Table::PartValue, Row::Pan, 1}, 10}, {{Table::PartValue, Row::BendRange, 1}, 12}});
  ASSERT_EQ(host_.controllerWrites.size(), 1u);  // the bend range has no table
  EXPECT_EQ(host_.controllerWrites[0].second, 10);
}

}  // namespace
}  // namespace tavlo::params::testing
