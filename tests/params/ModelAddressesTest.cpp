/*
 * Checks the mapping between the model's cells and the module's addresses in both directions.
 * MemoryAddressOf and CellAt have to be inverse to each other for the cells the module keeps,
 * while TargetOf tells by which kind of message a cell is sent. These functions also take the
 * receiving part, because the controller table is shared and its address depends on that part.
 */
#include <gtest/gtest.h>

#include "gs/AddressMap.h"
#include "params/ModelAddresses.h"

namespace tavlo::params {
namespace {

using Table = ModelCell::Table;

// Every value the module keeps is found again at its address, for any part
// that receives the shared controller table.
TEST(ModelAddresses, EveryCellIsFoundAtItsAddress) {
  // Part 10 has block 0 in the address, parts 1 to 9 have their own number and parts 11 to 16
  // follow as A to F. These three cover the exception and both ends.
  for (const int part : {1, 10, 16}) {
    for (const ModelCell& cell : CellsInTheModule()) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(cell.table) << " " << cell.row << " "
                                        << cell.column << " part " << part);
      const auto at = MemoryAddressOf(cell, part);
      ASSERT_TRUE(at);
      ASSERT_TRUE(gs::Locate(at->model, at->address)) << "not in the map";
      // CellAt may return nothing, which compares unequal to a cell, so an address that leads
      // nowhere fails here too.
      EXPECT_EQ(CellAt(at->model, at->address, part), cell);
    }
  }
}

TEST(ModelAddresses, CellsGoWhereTheirMessagesGo) {
  const struct {
    ModelCell cell;
    int part;
    CellTarget::Kind kind;
    gs::Model model;
    gs::Address address;
    // For a channel parameter this is the row, for a controller test the column; a data set leaves
    // it 0.
    int index;
  } cases[] = {
      {{Table::PartValue, Row::VibratoRate, 10},
       1,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x40, 0x10, 0x30),
       0},
      {{Table::PartValue, Row::Channel, 11},
       1,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x40, 0x1A, 0x02),
       0},
      {{Table::PartValue, Row::PartialReserve, 1},
       1,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x40, 0x01, 0x11),
       0},
      {{Table::PartValue, Row::Volume, 2},
       1,
       CellTarget::Kind::ChannelParameter,
       gs::Model::Gs,
       0,
       Row::Volume},
      {{Table::SystemValue, 9},
       1,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x40, 0x01, 0x3E),
       0},
      {{Table::PatchControl, 1, 1},
       5,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x40, 0x25, 0x10),
       0},
      {{Table::PatchControl, 11, 6},
       10,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x40, 0x10, 0x4B),
       0},
      {{Table::PatchControl, 0, 3}, 5, CellTarget::Kind::ControllerTest, gs::Model::Gs, 0, 3},
      {{Table::Drum, 36 - kFirstDrumNote, 1},
       1,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x41, 0x04, 36),
       0},
      {{Table::Drum, 0, 4},
       1,
       CellTarget::Kind::DataSet,
       gs::Model::Gs,
       gs::MakeAddress(0x41, 0x01, 27),
       0},
      {{Table::DisplayPattern, 63},
       1,
       CellTarget::Kind::DataSet,
       gs::Model::Display,
       gs::MakeAddress(0x10, 0x01, 0x3F),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.cell.table) << " " << c.cell.row);
    const auto target = TargetOf(c.cell, c.part);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, c.kind);
    EXPECT_EQ(target->index, c.index);
    // The other kinds are not sent to an address, so the model and address in their rows are mere
    // fillers.
    if (c.kind != CellTarget::Kind::DataSet) continue;
    EXPECT_EQ(target->model, c.model);
    EXPECT_EQ(target->address, c.address);
  }
  // No message, no address: row 0, the bend range, a part past 16.
  EXPECT_FALSE(TargetOf({Table::PartValue, 0, 1}, 1));
  // The bend range has a row in the model but no address of its own, unlike the other part values
  // looked up here.
  EXPECT_FALSE(MemoryAddressOf({Table::PartValue, Row::BendRange, 1}, 1));
  EXPECT_FALSE(TargetOf({Table::PartValue, Row::Cutoff, 17}, 1));
}

TEST(ModelAddresses, OnlyTheReceivingPartsControllerTableIsTheModels) {
  // What the channel messages set in the module leads to their rows.
  EXPECT_EQ(CellAt(gs::Model::Gs, gs::MakeAddress(0x40, 0x13, 0x19), 1),
            (ModelCell{Table::PartValue, Row::Volume, 3}));
  EXPECT_EQ(CellAt(gs::Model::Gs, gs::MakeAddress(0x40, 0x13, 0x00), 1),
            (ModelCell{Table::PartValue, Row::Bank, 3}));
  // Another part's assignment and scale tuning are not in the model.
  EXPECT_FALSE(CellAt(gs::Model::Gs, gs::address::Assign(2, 0, 4), 1));
  EXPECT_EQ(CellAt(gs::Model::Gs, gs::address::Assign(2, 0, 4), 3),
            (ModelCell{Table::PatchControl, 5, 0}));
  EXPECT_FALSE(CellAt(gs::Model::Gs, gs::MakeAddress(0x40, 0x13, 0x40), 1));
  // Notes below 27 or above 108 and the second drum map neither.
  EXPECT_FALSE(CellAt(gs::Model::Gs, gs::address::Drum(0, 2, 26), 1));
  EXPECT_FALSE(CellAt(gs::Model::Gs, gs::address::Drum(0, 2, 109), 1));
  // The upper bound belongs to the range: 108 is found, 109 is not.
  EXPECT_TRUE(CellAt(gs::Model::Gs, gs::address::Drum(0, 2, 108), 1));
  EXPECT_FALSE(CellAt(gs::Model::Gs, gs::address::Drum(1, 2, 36), 1));
}

}  // namespace
}  // namespace tavlo::params
