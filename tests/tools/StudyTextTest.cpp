/*
 * Checks the text helpers that edit a line of hex bytes in place, writing a checksum or a single
 * byte next to a mark, and the one that expands a repeat command from stored lines. Positions
 * count from 1.
 */
#include <gtest/gtest.h>

#include "tools/StudyText.h"

namespace tavlo::testing {
namespace {

using tools::StudyHistory;

TEST(StudyText, ChecksumCoversTheMarkedBytesAndNeverGrowsTheLine) {
  struct Case {
    std::string line, expected;
  };
  const Case cases[] = {
      {"F0 41 10 42 12(40 00 7F 00)00 F7", "F0 41 10 42 12(40 00 7F 00)41 F7"},
      // Without "(" the sum starts at the line's first byte.
      {"40 00 7F 00)00", "40 00 7F 00)41"},
      // Only one character after ")": the pair is written as far as it goes.
      {"40 00 7F 00)0", "40 00 7F 00)0"},
      {"40 00 7F 00)", "40 00 7F 00)"},
      {"40 00 7F 00)0X", "40 00 7F 00)41"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    // The sum 40 + 00 + 7F + 00 is BFh, or 3Fh in seven bits, and 80h - 3Fh gives 41h. Whatever
    // follows the mark, the line keeps its length.
    tools::UpdateChecksum(line, tools::PositionOf(line, ')'), tools::PositionOf(line, '('));
    EXPECT_EQ(line, c.expected) << c.line;
  }
}

TEST(StudyText, ByteBeforeAMarkAtTheLineStartStaysInsideTheLine) {
  std::string line = ")00";
  tools::WriteByteBefore(line, 1, 0x7F);
  EXPECT_EQ(line, ")00");
  line = "5)00";
  // Only one character stands before the mark, so just the low digit of 7F is written.
  tools::WriteByteBefore(line, 2, 0x7F);
  EXPECT_EQ(line, "F)00");
}

TEST(StudyText, RepeatTakesASlotAndTheRestOfTheLine) {
  StudyHistory history;
  history[3] = "90 3C 64";
  history[8] = "F0 41 F7";
  EXPECT_EQ(tools::ExpandRepeat("R", history), "F0 41 F7");
  EXPECT_EQ(tools::ExpandRepeat("R 3", history), "90 3C 64");
  EXPECT_EQ(tools::ExpandRepeat("R 3 7F", history), "90 3C 64 7F");
  // A slot number of 9 gives the same line as a bare R, slot 8.
  EXPECT_EQ(tools::ExpandRepeat("R 9", history), "F0 41 F7");
  EXPECT_EQ(tools::ExpandRepeat("R X", history), "");  // slot 0, empty
  EXPECT_EQ(tools::ExpandRepeat("90 3C", history), "90 3C");
}

}  // namespace
}  // namespace tavlo::testing
