/*
 * Checks the bytes SendPath builds and where they go: through OutputPort to the recording MPU, or
 * to the PlayerService when it takes messages. The fixture wires one SendPath to a fake model, a
 * fake player and an option lookup, so a test changes those fields and then sends. Exclusives
 * address a part by its block, while channel messages depend on the channel the model gives, which
 * may be off. The hex echo on row 25 is checked apart from the bytes, since it appears even when
 * they are dropped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "kit/RecordingMpu.h"
#include "midi/SendPath.h"

namespace tavlo::midi {
namespace {

using Bytes = std::vector<uint8_t>;

// Hands the send path whatever a test writes into its public arrays. Parts count from 1 to 16, so
// slot 0 of each array is unused, and indexes are not checked.
class FakeModel final : public ModelView {
 public:
  FakeModel() {
    // Index 19 is the part's receive channel, 0 to 15, with 16 for off. By default part 1 is on
    // channel 0, part 2 on channel 1 and so on.
    for (int part = 1; part <= 16; ++part) values[19][part] = part - 1;
  }
  int PartValue(int index, int part) const override { return values[index][part]; }
  int PartGroup(int part) const override { return groups[part]; }
  bool PortBSelected() const override { return portB; }

  std::array<std::array<int, 17>, 21> values{};
  std::array<int, 17> groups{};
  bool portB = false;
};

// A resident player that keeps what the send path hands it.
class FakePlayer final : public PlayerService {
 public:
  bool TakesMessages() const override { return takes; }
  void SetVolume(int percent) override { volumes.push_back(percent); }
  // Each call replaces the bytes of the one before, so handed holds the latest message only. They
  // are copied because a span does not own what it points to.
  void SendBytes(std::span<const uint8_t> bytes) override {
    handed.assign(bytes.begin(), bytes.end());
  }

  bool takes = false;
  std::vector<int> volumes;
  Bytes handed;
};

class SendPathTest : public testing::Test {
 protected:
  SendPathTest()
      : machine_(std::make_unique<host::VirtualClock>(),
                 std::make_unique<host::HeadlessFrontend>()),
        console_(machine_),
        port_(machine_),
        send_(console_, port_, player_, model_,
              [this](std::string_view name) { return options_.find(name) != std::string::npos; }) {}

  // Everything the port has put out since the test began or since mpu_.Clear().
  const Bytes& Sent() const { return mpu_.Bytes(); }
  // Row 25 from column 1, as characters.
  std::string StatusRow() const {
    std::string row;
    for (int column = 0; column < host::kTextColumns; ++column)
      row += static_cast<char>(machine_.Text().At(24, column).character);
    return row;
  }
  // Filling up to the full row width makes a comparison also prove that nothing stale is left
  // behind the text.
  static std::string Padded(std::string row) {
    row.resize(host::kTextColumns, ' ');
    return row;
  }
  std::string TextAt(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c)
      text += static_cast<char>(machine_.Text().At(row - 1, c - 1).character);
    return text;
  }

  // The order matters: send_ comes last because it is given console_, port_, player_ and model_,
  // and its option lookup reads options_.
  host::Machine machine_;
  kit::RecordingMpu mpu_{machine_};
  console::Console console_;
  FakePlayer player_;
  OutputPort port_;
  FakeModel model_;
  // An option counts as set when its name occurs anywhere in this string. It is looked up through
  // a callback, so a test can fill it in after send_ is built.
  std::string options_;
  SendPath send_;
};

// An index below 20 is a part parameter; from 20 up it is system value index - 20 and the part is
// ignored. Index 30 is thus system value 10, the master volume.
struct ParameterCase {
  int index;
  int part;
  int value;
  Bytes expected;
};

class SendParameterTest : public SendPathTest, public testing::WithParamInterface<ParameterCase> {};

TEST_P(SendParameterTest, BuildsTheDataSetMessage) {
  const ParameterCase& c = GetParam();
  if (c.index < 20)
    send_.SendParameter(c.index, c.part, c.value);
  else
    send_.SendSystemValue(c.index - 20, c.value);
  EXPECT_EQ(Sent(), c.expected);
}

// The byte before F7 is the checksum, which brings the sum of address and data to a multiple of
// 128. In the first case 40 11 30 41 adds up to 194, which is 66 modulo 128, and 128 - 66 = 62 is
// 3E.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SendParameterTest,
    testing::Values(
        // vibrato rate of part 1 raised to 65
        ParameterCase{1, 1, 65, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x30, 0x41, 0x3E, 0xF7}},
        // part 10 is block 0, part 11 block A, part 16 block F
        ParameterCase{
            1, 10, 64, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x30, 0x40, 0x40, 0xF7}},
        ParameterCase{
            1, 11, 64, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x30, 0x40, 0x36, 0xF7}},
        ParameterCase{
            4, 16, 64, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1F, 0x32, 0x40, 0x2F, 0xF7}},
        // receive channel off
        ParameterCase{
            19, 3, 16, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x13, 0x02, 0x10, 0x1B, 0xF7}},
        // master volume without a player
        ParameterCase{
            30, 1, 100, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x64, 0x58, 0xF7}},
        // partial reserve is sent only as the block of all parts
        ParameterCase{11, 1, 2, {}}));

TEST_F(SendPathTest, EveryTextEndsOnTheStatusRowWhenShorterThan68Characters) {
  send_.SendGsReset();
  EXPECT_EQ(StatusRow(), Padded(" HexDump:F0 41 10 42 12 40 00 7F 00 41 F7 "));
  EXPECT_EQ(machine_.Text().At(24, 1).attribute, host::TextAttribute::Make(2, false));

  // 22 groups of three characters and one more make 67, the longest text the row still shows.
  std::string text67;
  for (int i = 0; i < 22; ++i) text67 += "00 ";
  text67 += "F";
  send_.SendMessage(text67);
  EXPECT_EQ(StatusRow(), Padded(" HexDump:" + text67 + " "));

  send_.SendMessage(text67 + "7");  // 68 characters: the row keeps the last text
  EXPECT_EQ(StatusRow(), Padded(" HexDump:" + text67 + " "));
}

// The option changes the third byte from 10 to 11. The checksum stays 41 because it covers only
// address and data, not the device ID.
TEST_F(SendPathTest, DeviceIdOptionChangesExclusivesButNotChannelMessages) {
  options_ = "/D+";
  send_.SendGsReset();
  send_.SendChannelParameter(1, 12, 5);
  EXPECT_EQ(Sent(),
            (Bytes{0xF0, 0x41, 0x11, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7, 0xC0, 0x05}));
}

struct ChannelCase {
  int part;
  int index;
  int value;
  Bytes expected;
};

class ChannelParameterTest : public SendPathTest,
                             public testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelParameterTest, BuildsTheChannelMessageOnThePartsChannel) {
  const ChannelCase& c = GetParam();
  // Channel value 4 becomes the low half of the status byte, so every part tested here sends C4 or
  // B4 whatever its number.
  model_.values[19][c.part] = 4;
  model_.values[12][c.part] = 7;  // the program that follows a bank select
  send_.SendChannelParameter(c.part, c.index, c.value);
  EXPECT_EQ(Sent(), c.expected);
}

// Index 17 sends the bank and then the program again, since a bank select takes effect only with
// the next program change. Index 18 selects a registered parameter with 65 and 64 before 06
// carries the value. The compatible part's address ends in part + 0Bh: part 5 gives 10, part 2
// gives 0D.
INSTANTIATE_TEST_SUITE_P(
    Templates, ChannelParameterTest,
    testing::Values(ChannelCase{1, 12, 7, {0xC4, 0x07}}, ChannelCase{1, 13, 99, {0xB4, 0x07, 0x63}},
                    ChannelCase{1, 14, 0, {0xB4, 0x0A, 0x00}},
                    ChannelCase{1, 15, 40, {0xB4, 0x5B, 0x28}},
                    ChannelCase{1, 16, 127, {0xB4, 0x5D, 0x7F}},
                    ChannelCase{1, 18, 12, {0xB4, 0x65, 0x00, 0x64, 0x00, 0x06, 0x0C}},
                    ChannelCase{1, 17, 8, {0xB4, 0x00, 0x08, 0xC4, 0x07}},
                    // the compatible part goes first: on this channel for bank 125,
                    // data 10h for banks 124 and 126; parts outside 2-9 have none
                    ChannelCase{5,
                                17,
                                125,
                                {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x10, 0x04, 0x5C, 0xF7,
                                 0xB4, 0x00, 0x7D, 0xC4, 0x07}},
                    ChannelCase{5,
                                17,
                                126,
                                {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x10, 0x10, 0x50, 0xF7,
                                 0xB4, 0x00, 0x7E, 0xC4, 0x07}},
                    ChannelCase{2,
                                17,
                                124,
                                {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x0D, 0x10, 0x53, 0xF7,
                                 0xB4, 0x00, 0x7C, 0xC4, 0x07}},
                    ChannelCase{10, 17, 125, {0xB4, 0x00, 0x7D, 0xC4, 0x07}}));

// Channel 16 has no place in a status byte, so channel messages are dropped. The exclusive still
// goes because it names the part by address: 11 bytes for one data set.
TEST_F(SendPathTest, ChannelOffSendsNoChannelMessagesButStillItsExclusives) {
  model_.values[19][3] = 16;
  for (int index = 12; index <= 18; ++index) send_.SendChannelParameter(3, index, 1);
  send_.SendTestNote(3, 5);
  send_.SendAllNotesOff(3);
  EXPECT_TRUE(Sent().empty());

  send_.SendParameter(1, 3, 64);
  EXPECT_EQ(Sent().size(), 11u);
}

// Part 1 still has a valid channel here, so the selected port alone is what keeps the message
// back.
TEST_F(SendPathTest, PortBSendsNoChannelMessages) {
  model_.portB = true;
  send_.SendChannelParameter(1, 13, 100);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SendPathTest, ShortChannelMessages) {
  model_.values[19][2] = 9;
  // Only a note-on for note 60 is expected; the second argument does not show in the bytes, and no
  // note-off follows by itself.
  send_.SendTestNote(2, 5);
  send_.SendAllNotesOff(2);
  EXPECT_EQ(Sent(), (Bytes{0x99, 60, 0x64, 0xB9, 0x7B, 0x00}));
}

// 16 messages of three bytes, 48 in all, channel 0 first.
TEST_F(SendPathTest, AllNotesOffGoesToEveryChannelInOrder) {
  send_.SendAllNotesOffAllChannels();
  Bytes expected;
  for (uint8_t channel = 0; channel < 16; ++channel)
    expected.insert(expected.end(), {static_cast<uint8_t>(0xB0 + channel), 0x7B, 0x00});
  EXPECT_EQ(Sent(), expected);
}

// Group 0 means not linked: part 2 is sent alone although the other parts are in group 0 too.
TEST_F(SendPathTest, NoteReceiveSwitchGoesToTheLinkedParts) {
  send_.SendNoteReceiveSwitch(2, true);
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x08, 0x01, 0x25, 0xF7}));

  mpu_.Clear();
  // Parts 3 and 5 share group 1. Asking for part 5 reaches both, in order of part number rather
  // than the asked one first; part 4 in group 2 is left out.
  model_.groups[3] = model_.groups[5] = 1;
  model_.groups[4] = 2;
  send_.SendNoteReceiveSwitch(5, false);
  EXPECT_EQ(Sent(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x13, 0x08, 0x00, 0x25, 0xF7,
                           0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x15, 0x08, 0x00, 0x23, 0xF7}));
}

// The text keeps a space after its last byte. An index without a system parameter gives an empty
// text, and neither call sends anything.
TEST_F(SendPathTest, SystemParameterTextIsTheDataSetUnsent) {
  EXPECT_EQ(send_.SystemParameterText(0, 4), "F0 41 10 42 12 40 01 30 04 0B F7 ");
  EXPECT_EQ(send_.SystemParameterText(11, 4), "");
  EXPECT_TRUE(Sent().empty());
}

struct VolumeCase {
  int value;
  int percent;
  std::string shown;
};

class PlayerVolumeTest : public SendPathTest, public testing::WithParamInterface<VolumeCase> {};

// Value 0 to 127 is scaled to percent, 64 giving 64 * 100 / 127 = 50. The player gets a volume
// call in place of the exclusive, and the shown number is padded to three places.
TEST_P(PlayerVolumeTest, MasterVolumeBecomesThePlayersVolume) {
  player_.takes = true;
  send_.SendSystemValue(10, GetParam().value);
  EXPECT_EQ(player_.volumes, std::vector<int>{GetParam().percent});
  EXPECT_TRUE(player_.handed.empty()) << "no exclusive expected";
  EXPECT_EQ(TextAt(2, 22, 5), GetParam().shown);
  EXPECT_EQ(machine_.Text().At(1, 22).attribute, host::TextAttribute::Make(5, false));
  EXPECT_TRUE(Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Percent, PlayerVolumeTest,
                         testing::Values(VolumeCase{127, 100, "(100)"}, VolumeCase{64, 50, "( 50)"},
                                         VolumeCase{0, 0, "(  0)"}));

// The message list sends its system texts as they are.
TEST_F(SendPathTest, SystemParameterTextNeverUsesThePlayersVolume) {
  player_.takes = true;
  // The same master volume as a text reaches the player as plain bytes: the turn into a volume
  // call belongs to SendSystemValue, not to the text or its sending.
  send_.SendMessageWithId(send_.SystemParameterText(10, 100));
  EXPECT_TRUE(player_.volumes.empty()) << "volume not expected";
  EXPECT_EQ(player_.handed, TextToBytes("F0 41 10 42 12 40 00 04 64 58 F7 "));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SendPathTest, OutputNotReadyDropsTheBytesAfterTheEcho) {
  port_.OutputNotReady = true;
  send_.SendGsReset();
  EXPECT_TRUE(Sent().empty());
  // Column 1 of the row is blank, so the label starts at offset 1.
  EXPECT_EQ(StatusRow().substr(1, 8), "HexDump:");
}

class DrumBulkTest : public SendPathTest {
 protected:
  // A file whose drum block holds note n's parameter j as n + 16 * j.
  static std::string GsdFile(size_t blockBytes) {
    // The drum block starts 2006 bytes into the file, with four bytes per note. A blockBytes of
    // 328 fills all 82 notes.
    std::string file(2006, '\0');
    for (size_t i = 0; i < blockBytes; ++i) file += static_cast<char>((i / 4) + 16 * (i % 4));
    return file;
  }
  // The messages as the port got them, split at F7h.
  std::vector<Bytes> Messages() const {
    // A new empty message is opened after each F7, so the last entry is always an empty or
    // unfinished one and is dropped.
    std::vector<Bytes> messages(1);
    for (const uint8_t b : Sent()) {
      messages.back().push_back(b);
      if (b == 0xF7) messages.emplace_back();
    }
    messages.pop_back();
    return messages;
  }

  // Entry i is note 27 + i, up to note 108. The first four values come from the file; the fifth is
  // the pitch.
  std::array<std::array<uint8_t, 5>, 82> drums_{};
};

TEST_F(DrumBulkTest, ReadsTheBlockAndSendsEightNibbleMessages) {
  std::istringstream file(GsdFile(328));
  EXPECT_EQ(send_.SendDrumBulk(file, drums_), 328);
  EXPECT_EQ(drums_[0][0], 0);
  // 81 + 48 = 129 does not fit in a 7-bit data byte; split into halves it can be sent, as 08 01.
  EXPECT_EQ(drums_[81][3], 81 + 48);
  EXPECT_EQ(drums_[81][4], 0);  // pitch is not in the file

  const std::vector<Bytes> messages = Messages();
  ASSERT_EQ(messages.size(), 8u);
  const std::array<uint8_t, 8> addresses = {2, 3, 6, 7, 8, 9, 10, 11};
  for (size_t m = 0; m < 8; ++m) {
    const Bytes& message = messages[m];
    // 8 bytes up to the address, 128 for 64 notes at two halves each, the checksum and F7. Two
    // messages cover the 128 notes of one parameter, so four parameters take eight.
    ASSERT_EQ(message.size(), 138u);
    EXPECT_EQ(Bytes(message.begin(), message.begin() + 8),
              (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x49, addresses[m], 0x00}));
    // Runs from the first address byte, at offset 5, through the checksum, leaving out F7.
    const int sum = std::accumulate(message.begin() + 5, message.end() - 1, 0);
    EXPECT_EQ(sum % 128, 0) << "checksum of message " << m;
  }
  // Parameter 1 of note 63 (i = 36) in the lower half, after 54 zero bytes.
  const Bytes& lower = messages[2];
  EXPECT_EQ(std::count(lower.begin() + 8, lower.begin() + 8 + 54, 0), 54);
  // 36 + 16 = 52 is 34h, sent as 03 04. The 54 zeros before the first value are notes 0 to 26,
  // which the table does not hold.
  const int value = 36 + 16;
  EXPECT_EQ(lower[8 + 54 + 2 * 36], value >> 4);
  EXPECT_EQ(lower[8 + 54 + 2 * 36 + 1], value & 0x0F);
  // Note 64 (i = 37) opens the upper half.
  EXPECT_EQ(messages[3][8], (37 + 16) >> 4);
  EXPECT_EQ(messages[3][9], (37 + 16) & 0x0F);
}

TEST_F(DrumBulkTest, AShortFileKeepsTheNotesItDoesNotHold) {
  for (auto& note : drums_) note.fill(0x55);
  // Six bytes give note 0 its four values and note 1 its first two. The rest keep the 0x55 filled
  // in above, and all eight messages are still sent.
  std::istringstream file(GsdFile(6));  // one note and a half
  EXPECT_EQ(send_.SendDrumBulk(file, drums_), 6);
  EXPECT_EQ(drums_[0][1], 16);
  EXPECT_EQ(drums_[1][1], 17);
  EXPECT_EQ(drums_[1][2], 0x55);
  EXPECT_EQ(drums_[2][0], 0x55);
  EXPECT_EQ(Messages().size(), 8u);
  for (const uint8_t b : Sent()) {
    if (b != 0xF0 && b != 0xF7) {
      EXPECT_LT(b, 0x80);
    }
  }
}

// 100 bytes end before the drum block begins, so nothing is read and the result is 0, but the
// values already in drums_ are sent all the same.
TEST_F(DrumBulkTest, AFileWithoutTheBlockSendsTheValuesAsTheyAre) {
  for (auto& note : drums_) note.fill(0x40);
  std::istringstream file(std::string(100, 'x'));
  EXPECT_EQ(send_.SendDrumBulk(file, drums_), 0);
  EXPECT_EQ(drums_[0][0], 0x40);
  EXPECT_EQ(Messages().size(), 8u);
}

TEST_F(SendPathTest, PlayerTakesTheBytesInsteadOfThePort) {
  player_.takes = true;
  send_.SendGsReset();
  EXPECT_EQ(player_.handed, Bytes(kGsReset.begin(), kGsReset.end()));
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace tavlo::midi
