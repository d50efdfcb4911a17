/*
 * Checks how exclusive messages are turned into hex text and back, and the stored pieces of text
 * such messages are built from. Both directions share one layout: two upper-case digits and a
 * space for each byte, the last included. That final space carries meaning, because the reader
 * drops a pair with nothing after it. The checksum cases are tested alone first, then again inside
 * whole data set messages. The template tests call Load before they read any entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/MessageText.h"

namespace tavlo::midi {
namespace {

struct ChecksumCase {
  // The plain sum, not yet cut to seven bits, so it may exceed 7Fh.
  int sum;
  int checksum;
};

class ExclusiveChecksumTest : public testing::TestWithParam<ChecksumCase> {};

// Sum and checksum together come to a multiple of 80h. For BFh the low seven bits are 3Fh, and 80h
// - 3Fh = 41h. A sum of 0 or 80h must give 0, since 80h would not fit in a data byte.
TEST_P(ExclusiveChecksumTest, IsNegatedSumInSevenBits) {
  EXPECT_EQ(ExclusiveChecksum(GetParam().sum), GetParam().checksum);
}

INSTANTIATE_TEST_SUITE_P(Sums, ExclusiveChecksumTest,
                         testing::Values(ChecksumCase{0, 0}, ChecksumCase{0x80, 0},
                                         ChecksumCase{0xBF, 0x41},  // GS reset
                                         // note receive on, part 2: 40 12 08 01
                                         ChecksumCase{0x40 + 0x12 + 0x08 + 0x01, 0x25},
                                         ChecksumCase{0x40 + 0x00 + 0x04 + 0x65, 0x57}));

TEST(HexPairTest, TwoUpperCaseDigitsOfTheLowByteAndASpace) {
  EXPECT_EQ(HexPair(0), "00 ");
  EXPECT_EQ(HexPair(127), "7F ");
  // 300 is 12Ch, and only 2Ch is kept.
  EXPECT_EQ(HexPair(300), "2C ");
  EXPECT_EQ(HexPair(0xAB), "AB ");
  EXPECT_EQ(HexPair(-1), "FF ");
}

TEST(BytesToTextTest, EveryByteIncludingTheLastEndsInASpace) {
  EXPECT_EQ(BytesToText(kGsReset), "F0 41 10 42 12 40 00 7F 00 41 F7 ");
  EXPECT_EQ(BytesToText(std::vector<uint8_t>{}), "");
}

struct HexByteCase {
  std::string text;
  // Counts from 1 and points at the pair's high digit, so the second pair of "F0 41 " is at 4.
  int position;
  int byte;
};

class HexByteAtTest : public testing::TestWithParam<HexByteCase> {};

TEST_P(HexByteAtTest, UsesTheDigitArithmetic) {
  EXPECT_EQ(HexByteAt(GetParam().text, GetParam().position), GetParam().byte);
}

// A space minus '0' is 20h - 30h = -10h, whose low byte is F0h. As the high digit it is shifted
// left by four and leaves nothing in the low byte; as the low digit it sets the upper four bits
// over whatever the high digit gave.
INSTANTIATE_TEST_SUITE_P(
    Pairs, HexByteAtTest,
    testing::Values(HexByteCase{"F0 41 ", 1, 0xF0}, HexByteCase{"F0 41 ", 4, 0x41},
                    HexByteCase{"7f", 1, 0x7F},   // lower case reads as upper case
                    HexByteCase{" 5", 1, 0x05},   // a leading space contributes 0
                    HexByteCase{"5 ", 1, 0xF0},   // a trailing space gives F0h OR 50h
                    HexByteCase{"A", 1, 0xA0}));  // past the end reads as digit 0

TEST(TextToBytesTest, ConvertsOnlyPairsFollowedByMoreText) {
  EXPECT_EQ(TextToBytes("F0 41 F7 "), (std::vector<uint8_t>{0xF0, 0x41, 0xF7}));
  EXPECT_EQ(TextToBytes("F0 41 F7"), (std::vector<uint8_t>{0xF0, 0x41}));
  EXPECT_TRUE(TextToBytes("F").empty());
  EXPECT_TRUE(TextToBytes("F0").empty());
  EXPECT_TRUE(TextToBytes("").empty());
}

TEST(TextToBytesTest, RoundTripsBytesToText) {
  std::vector<uint8_t> all(256);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  EXPECT_EQ(TextToBytes(BytesToText(all)), all);
}

struct DataSetCase {
  gs::Model model;
  gs::Address address;
  std::vector<uint8_t> data;
  std::string text;
};

class DataSetTest : public testing::TestWithParam<DataSetCase> {};

// The checksum covers the address and data bytes, never the head.
TEST_P(DataSetTest, SumsAddressAndDataAndEndsTheMessage) {
  EXPECT_EQ(DataSetText(GetParam().model, GetParam().address, GetParam().data), GetParam().text);
}

// In the third case the sum is 49h + 0Bh + 00h + 7Fh + 7Fh + 0Fh = 161h; its low seven bits are
// 61h, giving 1Fh. With no data the address alone is summed: 81h leaves 01h, giving 7Fh.
INSTANTIATE_TEST_SUITE_P(Messages, DataSetTest,
                         testing::Values(DataSetCase{gs::Model::Gs,
                                                     gs::MakeAddress(0x40, 0x00, 0x7F),
                                                     {0x00},
                                                     "F0 41 10 42 12 40 00 7F 00 41 F7 "},
                                         DataSetCase{gs::Model::Compatible,
                                                     gs::MakeAddress(0x10, 0x00, 0x10),
                                                     {0x04},
                                                     "F0 41 10 16 12 10 00 10 04 5C F7 "},
                                         // Sums past 7Fh and several data bytes.
                                         DataSetCase{gs::Model::Gs,
                                                     gs::MakeAddress(0x49, 0x0B, 0x00),
                                                     {0x7F, 0x7F, 0x0F},
                                                     "F0 41 10 42 12 49 0B 00 7F 7F 0F 1F F7 "},
                                         DataSetCase{gs::Model::Gs,
                                                     gs::MakeAddress(0x40, 0x11, 0x30),
                                                     {},
                                                     "F0 41 10 42 12 40 11 30 7F F7 "}));

// The closing space lets entries be joined without two pairs running together.
TEST(MessageTemplatesTest, LoadsThirtyOneEntriesEachEndingInASpace) {
  MessageTemplates templates;
  templates.Load();
  EXPECT_EQ(templates.entries[0], "F0 41 10 42 12 40 ");
  EXPECT_EQ(templates.entries[1], "10 30 ");
  EXPECT_EQ(templates.entries[11], "01 10 ");
  EXPECT_EQ(templates.entries[12], "C0 00 ");
  EXPECT_EQ(templates.entries[17], "B0 00 00 C0 00 ");
  EXPECT_EQ(templates.entries[18], "B0 65 00 64 00 06 04 ");
  EXPECT_EQ(templates.entries[19], "10 02 ");
  EXPECT_EQ(templates.entries[20], "01 30 ");
  EXPECT_EQ(templates.entries[29], "01 3E ");
  EXPECT_EQ(templates.entries[30], "00 04 ");
  for (const std::string& entry : templates.entries) {
    // Stops the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry.back(), ' ');
  }
}

// Parts count from 1, so part n takes the nth character of the digit string: the tenth is '0' and
// the sixteenth 'F'.
TEST(MessageTemplatesTest, PartTenIsBlockZeroAndElevenToSixteenAreAToF) {
  MessageTemplates templates;
  templates.Load();
  EXPECT_EQ(templates.PartBlockDigits, "1234567890ABCDEF");
  EXPECT_EQ(templates.BlockDigit(1), '1');
  EXPECT_EQ(templates.BlockDigit(10), '0');
  EXPECT_EQ(templates.BlockDigit(16), 'F');
}

TEST(MessageTemplatesTest, ReloadRestoresEntriesChangedInPlace) {
  MessageTemplates templates;
  templates.Load();
  // Turns "10 30 " into "1A 30 ", which the second Load must overwrite rather than keep or append
  // to.
  templates.entries[1][1] = 'A';
  templates.Load();
  EXPECT_EQ(templates.entries[1], "10 30 ");
}

}  // namespace
}  // namespace tavlo::midi
