/*
 * Checks that GS messages read from a file reach the editor's model as well as the module's
 * memory, and that the screens then show the new values. Each test builds data sets, passes them
 * through ApplySyxFile and looks at the ModelChanges returned, one for each whole message, in file
 * order. The memory and the model live as long as the test, so a second call builds on the first.
 */
#include <fstream>
#include <iterator>

#include "ScreenFixture.h"
#include "gs/Exclusive.h"
#include "gs/GsMemory.h"
#include "host/outputs/MessageAssembler.h"
#include "params/ExclusiveScreen.h"
#include "params/GsModelUpdate.h"
#include "params/SystemScreen.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::params::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using Table = ModelCell::Table;

Bytes GsDataSet(int a1, int a2, int a3, const Bytes& data) {
  return gs::DataSet(gs::Model::Gs, gs::MakeAddress(a1, a2, a3), data);
}

// The module's memory beside the editor's model, fed as a .syx file would
// feed them: the file's bytes cut into whole messages.
class GsModelUpdateTest : public ScreenFixture {
 protected:
  std::vector<ModelChanges> ApplySyxFile(const std::vector<Bytes>& messages) {
    const auto path = directory_ / "setup.syx";
    {
      // The inner block closes the file, which flushes it, before it is opened again for reading.
      std::ofstream file(path, std::ios::binary);
      for (const Bytes& message : messages)
        file.write(reinterpret_cast<const char*>(message.data()),
                   static_cast<std::streamsize>(message.size()));
    }
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The stream
    // buffer iterators pass on raw bytes, including those that formatted reading would skip as
    // white space.
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<ModelChanges> changes;
    host::outputs::MessageAssembler assembler;
    for (const uint8_t byte : bytes) {
      const auto message = assembler.Feed(byte);
      // Feed returns nothing until a byte completes a message, so most calls end here without
      // touching the model.
      if (!message.empty()) changes.push_back(ApplyGsMessage(memory_, model_, message));
    }
    return changes;
  }

  gs::GsMemory memory_;
  tavlo::testing::TemporaryDirectory directory_ =
      tavlo::testing::DirectoryForThisTest("tavlo_gs_model");
};

TEST_F(GsModelUpdateTest, ADataSetFromAFileShowsOnItsScreenInItsColour) {
  const auto changes = ApplySyxFile({GsDataSet(0x40, 0x11, 0x30, {0x41})});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].cells, (std::vector<ModelCell>{{Table::PartValue, Row::VibratoRate, 1}}));
  EXPECT_EQ(model_.Value(Row::VibratoRate, 1), 65);

  Part1Screen screen(console_, model_, send_, host_);
  Push({kF2});
  RunScreen(screen);
  EXPECT_EQ(TextAt(9, 12, 3), " 65");
  // The text starts at column 12 with a space, so column 13 is the 6 of 65.
  EXPECT_EQ(AttributeAt(9, 13), console::kRed);    // not the default
  EXPECT_EQ(AttributeAt(9, 20), console::kWhite);  // depth, still 64
  EXPECT_TRUE(Sent().empty());                     // the module has it already
}

TEST_F(GsModelUpdateTest, AMacroBringsItsValuesToTheAllScreen) {
  model_.systemField = 3;  // the cursor on reverb time
  // The working value starts as a copy of the field under the cursor. The macro changes that
  // field, so the copy has to follow to 32 as well, or it would still hold the old time.
  model_.systemWorkingValue = model_.SystemValues[3];
  const auto changes = ApplySyxFile({GsDataSet(0x40, 0x01, 0x30, {6})});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(model_.SystemValues[kReverbMacro], 6);
  EXPECT_EQ(model_.SystemValues[3], 32);  // the macro's time, as the All screen would set it
  EXPECT_EQ(model_.SystemValues[4], 40);
  EXPECT_EQ(model_.systemWorkingValue, 32);

  SystemScreen screen(console_, model_, send_, host_);
  Push({kF2});
  RunScreen(screen);
  EXPECT_EQ(TextAt(4, 3, 18), "06:Delay          ");
  EXPECT_EQ(TextAt(6, 8, 3), " 32");
}

TEST_F(GsModelUpdateTest, WhatTheModelCannotHoldIsSaidAndKept) {
  const Bytes badChecksum = [] {
    Bytes message = GsDataSet(0x40, 0x11, 0x31, {0x50});
    // With one data byte the message is five header bytes, three address bytes, the data at index
    // 8 and the checksum at index 9. Flipping one bit there spoils the sum and leaves the address
    // and data readable.
    message[9] ^= 0x01;
    return message;
  }();
  const auto changes = ApplySyxFile({
      GsDataSet(0x40, 0x11, 0x32, {0x64}),  // cutoff 100: the module's, past the editor's 80
      badChecksum, GsDataSet(0x40, 0x12, 0x19, {0x50}),  // part 2's level is its volume
  });
  // A message that is refused or rejected still gets its entry, so the indexes below match the
  // order in the file.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].refused, (std::vector<ModelCell>{{Table::PartValue, Row::Cutoff, 1}}));
  EXPECT_TRUE(changes[0].cells.empty());
  EXPECT_EQ(model_.Value(Row::Cutoff, 1), 64);
  EXPECT_EQ(changes[1].update.kind, gs::GsUpdate::Kind::Rejected);
  EXPECT_EQ(model_.Value(Row::VibratoDepth, 1), 64);
  EXPECT_EQ(changes[2].cells, (std::vector<ModelCell>{{Table::PartValue, Row::Volume, 2}}));
  EXPECT_EQ(model_.Value(Row::Volume, 2), 80);
}

TEST_F(GsModelUpdateTest, AResetBringsTheModelBackWithTheModule) {
  ApplySyxFile({GsDataSet(0x40, 0x13, 0x02, {0x10}), GsDataSet(0x40, 0x23, 0x10, {0x48}),
                GsDataSet(0x40, 0x01, 0x14, {0})});
  model_.currentPart = 3;
  // Sent again now that part 3 is current: PatchControlTable holds the assignments of one part at
  // a time, so the bend depth lands there when its part is the current one.
  ApplySyxFile({GsDataSet(0x40, 0x23, 0x10, {0x48})});
  // Makes sure that there is something for the reset to undo; otherwise the checks after it could
  // pass on values that had never changed.
  ASSERT_EQ(model_.Value(Row::Channel, 3), Row::ChannelOff);
  ASSERT_EQ(model_.PatchControlTable[1][1], 0x48);
  ASSERT_EQ(model_.Value(Row::PartialReserve, 4), 0);

  const auto changes = ApplySyxFile({GsDataSet(0x40, 0x00, 0x7F, {0x00})});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].update.kind, gs::GsUpdate::Kind::Reset);
  // Part 3's bend range too: 40 23 10 is its bend depth.
  EXPECT_EQ(changes[0].cells.size(), 4u);
  EXPECT_EQ(model_.Value(Row::Channel, 3), 2);
  // 66 is two semitones above the centre of 64, which agrees with the bend range of 2 below. The
  // 0x48 sent before is 72, a range of 8.
  EXPECT_EQ(model_.PatchControlTable[1][1], 66);
  EXPECT_EQ(model_.Value(Row::BendRange, 3), 2);
  EXPECT_EQ(model_.Value(Row::PartialReserve, 4), 2);
}

}  // namespace
}  // namespace tavlo::params::testing
