/*
 * Pins down the exact bytes DataSet and DataRequest build, then has ParseExclusive read such
 * messages back and sort altered ones into Valid, NotForTheModule or Malformed. The first test
 * compares with bytes written out by hand, so a mistake shared by builder and parser cannot hide
 * in the round trip of the second. The third starts from one good message and spoils it in a
 * single place per case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gs/Exclusive.h"

namespace tavlo::gs {
namespace {

using Bytes = std::vector<uint8_t>;
using Status = Exclusive::Status;

// The checksum brings address, data and itself to a multiple of 128: 40h + 04h + 65h is 169, which
// is 41 past 128, so the byte is 87 (57h). In a request the three size bytes are summed in place
// of data.
TEST(Exclusive, BuildsDataSetsAndRequestsWithTheirChecksum) {
  const Bytes volume = {0x65};
  EXPECT_EQ(DataSet(Model::Gs, address::kMasterVolume, volume),
            (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x65, 0x57, 0xF7}));
  const Bytes dot = {0x10};
  EXPECT_EQ(DataSet(Model::Display, address::kDisplayPattern, dot, 0x11),
            (Bytes{0xF0, 0x41, 0x11, 0x45, 0x12, 0x10, 0x01, 0x00, 0x10, 0x5F, 0xF7}));
  EXPECT_EQ(DataRequest(Model::Gs, address::kMasterVolume, 1),
            (Bytes{0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x00, 0x04, 0x00, 0x00, 0x01, 0x3B, 0xF7}));
}

TEST(Exclusive, ReadsWhatItBuilds) {
  const Bytes data = {1, 2, 3};
  const Bytes set = DataSet(Model::Compatible, address::CompatiblePart(4), data);
  const Exclusive parsedSet = ParseExclusive(set);
  ASSERT_EQ(parsedSet.status, Status::Valid);
  EXPECT_EQ(parsedSet.command, Command::DataSet);
  EXPECT_EQ(parsedSet.model, Model::Compatible);
  EXPECT_EQ(parsedSet.address, address::CompatiblePart(4));
  EXPECT_EQ(Bytes(parsedSet.data.begin(), parsedSet.data.end()), data);

  // A size of 480h does not fit one seven-bit byte, so the higher size bytes are covered too.
  const Exclusive request = ParseExclusive(DataRequest(Model::Gs, address::Drum(1, 0, 0), 0x480));
  ASSERT_EQ(request.status, Status::Valid);
  EXPECT_EQ(request.command, Command::DataRequest);
  EXPECT_EQ(request.address, address::Drum(1, 0, 0));
  EXPECT_EQ(request.size, 0x480u);
}

TEST(Exclusive, TellsForeignMessagesFromBrokenOnes) {
  const Bytes good = DataSet(Model::Gs, address::kMasterVolume, Bytes{0x40});
  const auto with = [&](size_t at, uint8_t byte) {
    Bytes message = good;
    message[at] = byte;
    return message;
  };
  Bytes noEnd = good;
  noEnd.pop_back();
  Bytes longRequest = DataRequest(Model::Gs, address::kMasterVolume, 1);
  // A zero put ahead of the checksum leaves the sum right, so the length alone is wrong.
  longRequest.insert(longRequest.end() - 2, 0x00);
  // The checksum starts at the address, so changing bytes 0 to 4 leaves it correct. C0h is 40h
  // plus 128, so that checksum still fits as well and the seven-bit rule has to refuse the
  // message.
  const struct {
    const char* name;
    Bytes message;
    Status status;
  } cases[] = {
      {"broadcast device", with(2, kAllDevices), Status::Valid},
      {"checksum zero", DataSet(Model::Gs, address::kMasterVolume, Bytes{0x3C}), Status::Valid},
      {"another maker", with(1, 0x43), Status::NotForTheModule},
      {"another device", with(2, 0x11), Status::NotForTheModule},
      {"another model", with(3, 0x16 + 1), Status::NotForTheModule},
      {"another command", with(4, 0x13), Status::NotForTheModule},
      {"no exclusive", with(0, 0x90), Status::NotForTheModule},
      {"wrong checksum", with(9, 0x7B), Status::Malformed},
      {"data past seven bits", with(8, 0xC0), Status::Malformed},
      {"no end", noEnd, Status::Malformed},
      {"no data", Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x3C, 0xF7},
       Status::Malformed},
      {"request of another length", longRequest, Status::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseExclusive(c.message).status, c.status);
  }
  // The message refused above becomes valid once the caller names its device.
  EXPECT_EQ(ParseExclusive(with(2, 0x11), 0x11).status, Status::Valid);
}

}  // namespace
}  // namespace tavlo::gs
