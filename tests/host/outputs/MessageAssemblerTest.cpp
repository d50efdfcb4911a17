/*
 * Feeds a MIDI stream to the assembler byte by byte and compares the complete messages that come
 * out. The table covers running status, real-time bytes inside other messages and fragments that
 * must vanish. The last test overfills an exclusive message and checks that the next one still
 * gets through.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/outputs/MessageAssembler.h"

namespace tavlo::host::outputs {
namespace {

using Bytes = std::vector<uint8_t>;

struct AssemblyCase {
  const char* name;
  Bytes stream;
  std::vector<Bytes> messages;
};

class MessageAssemblerTest : public testing::TestWithParam<AssemblyCase> {};

TEST_P(MessageAssemblerTest, TurnsTheByteStreamIntoWholeMessages) {
  MessageAssembler assembler;
  std::vector<Bytes> messages;
  for (uint8_t byte : GetParam().stream) {
    // An empty result means that this byte completed nothing. Any other result is copied before
    // the next byte is fed.
    const auto message = assembler.Feed(byte);
    if (!message.empty()) messages.emplace_back(message.begin(), message.end());
  }
  EXPECT_EQ(messages, GetParam().messages);
}

// Under running status 3E 64 after 90 3C 64 comes out as 90 3E 64, with the status put back. F8
// inside an exclusive comes out first, and the exclusive then ends without it. After F6 or a stray
// F7 there is no status left to reuse, so 3E 64 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Streams, MessageAssemblerTest,
    testing::Values(
        AssemblyCase{"ChannelMessages",
                     {0x90, 0x3C, 0x64, 0xC1, 0x05, 0xB0, 0x7B, 0x00},
                     {{0x90, 0x3C, 0x64}, {0xC1, 0x05}, {0xB0, 0x7B, 0x00}}},
        AssemblyCase{"GsReset",
                     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                     {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}}},
        AssemblyCase{"RunningStatusIsWrittenOut",
                     {0x90, 0x3C, 0x64, 0x3E, 0x64, 0x40, 0x00},
                     {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}, {0x90, 0x40, 0x00}}},
        AssemblyCase{"RealTimeInsideExclusivePassesAtOnce",
                     {0xF0, 0x41, 0xF8, 0x10, 0xF7},
                     {{0xF8}, {0xF0, 0x41, 0x10, 0xF7}}},
        AssemblyCase{"RealTimeKeepsRunningStatus",
                     {0x90, 0x3C, 0xFE, 0x64, 0x3E, 0x64},
                     {{0xFE}, {0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}}},
        AssemblyCase{"InterruptedExclusiveIsDropped",
                     {0xF0, 0x41, 0x10, 0x90, 0x3C, 0x64},
                     {{0x90, 0x3C, 0x64}}},
        AssemblyCase{
            "StrayDataAndEndOfExclusiveAreDropped", {0x3C, 0x64, 0xF7, 0xC0, 0x01}, {{0xC0, 0x01}}},
        AssemblyCase{"SystemCommonCancelsRunningStatus",
                     {0x90, 0x3C, 0x64, 0xF6, 0x3E, 0x64, 0xF2, 0x01, 0x02},
                     {{0x90, 0x3C, 0x64}, {0xF6}, {0xF2, 0x01, 0x02}}},
        AssemblyCase{"StrayEndOfExclusiveCancelsRunningStatus",
                     {0x90, 0x3C, 0x64, 0xF7, 0x3E, 0x64},
                     {{0x90, 0x3C, 0x64}}},
        AssemblyCase{"UnfinishedMessageIsLostAtTheNextStatus",
                     {0x90, 0x3C, 0xB0, 0x07, 0x64},
                     {{0xB0, 0x07, 0x64}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageAssemblerLimitTest, OverlongExclusiveIsDroppedAndTheStreamRecovers) {
  MessageAssembler assembler;
  assembler.Feed(0xF0);
  // Ten bytes past the limit exceed it whether or not the F0 and F7 are counted.
  for (size_t i = 0; i < MessageAssembler::kMaximumExclusiveLength + 10; ++i)
    EXPECT_TRUE(assembler.Feed(0x01).empty());
  // The end byte must not release a shortened message.
  EXPECT_TRUE(assembler.Feed(0xF7).empty());
  assembler.Feed(0xC0);
  // A two-byte program change shows that the assembler is ready for new messages again.
  EXPECT_EQ(assembler.Feed(0x01).size(), 2u);
}

}  // namespace
}  // namespace tavlo::host::outputs
