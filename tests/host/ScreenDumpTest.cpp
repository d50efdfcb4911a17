/*
 * Puts known bytes and attributes on a text plane and checks the dump line by line. A dump has 52
 * lines: 25 rows of text, an empty line, 25 rows with one attribute character per cell, and the
 * beep count. Bytes that make no character must turn into something printable without moving the
 * cells after them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/ScreenDump.h"

namespace tavlo::host {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each byte fills one cell, so a double-byte character takes two.
void PutBytes(TextPlane& plane, int row, int column, const std::string& bytes,
              uint8_t attribute = 7) {
  for (size_t i = 0; i < bytes.size(); ++i)
    plane.Put(row, column + static_cast<int>(i),
              TextCell{static_cast<uint8_t>(bytes[i]), attribute});
}

TEST(TextDump, LaysOutTextAttributesAndBeeps) {
  TextPlane plane;
  PutBytes(plane, 0, 0, "A", TextAttribute::Make(0, false));
  PutBytes(plane, 0, 2, "\x89\xB9");  // one double-byte character
  PutBytes(plane, 0, 5, "Hi", TextAttribute::Make(4, true));
  PutBytes(plane, 0, 8, "\x07");  // bell character: a space
  PutBytes(plane, 0, 10, "\xB1");
  PutBytes(plane, 1, 0, "\x80", TextAttribute::Make(7, true));
  PutBytes(plane, 1, 79, "\x89");  // lead byte with no trail
  PutBytes(plane, 24, 0, "\x85\x40Z", TextAttribute::Make(2, false));

  const std::string dump = TextDump(plane, 3);
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.back(), '\n');
  const auto lines = Lines(dump);
  ASSERT_EQ(lines.size(), 52u);

  // 音 fills cells 2 and 3 but is one character here, and the kana in cell 10 leaves cells 11 to
  // 79, which are 69 spaces.
  EXPECT_EQ(lines[0], "A 音 Hi   ｱ" + std::string(69, ' '));
  EXPECT_EQ(lines[1], "?" + std::string(78, ' ') + "?");
  EXPECT_EQ(lines[2], std::string(80, ' '));
  // The unassigned pair gives one question mark for two cells, so this line has 79 characters.
  EXPECT_EQ(lines[24], "?Z" + std::string(77, ' '));
  EXPECT_EQ(lines[25], "");

  // Plain colours are digits and reversed ones letters from A, so colour 4 reversed is E.
  EXPECT_EQ(lines[26], "0" + std::string(4, '7') + "EE" + std::string(73, '7'));
  EXPECT_EQ(lines[27], "H" + std::string(79, '7'));
  EXPECT_EQ(lines[50], "222" + std::string(77, '7'));
  for (int row = 2; row < 24; ++row) EXPECT_EQ(lines[26 + row], std::string(80, '7')) << row;
  EXPECT_EQ(lines[51], "beeps 3");
}

TEST(TextDump, AttributeLettersCoverEveryReverseColour) {
  TextPlane plane;
  for (int c = 0; c < 8; ++c) {
    plane.Put(0, c, TextCell{' ', TextAttribute::Make(c, false)});
    plane.Put(0, 8 + c, TextCell{' ', TextAttribute::Make(c, true)});
  }
  const auto lines = Lines(TextDump(plane, 0));
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[26].substr(0, 16), "01234567ABCDEFGH");
  EXPECT_EQ(lines[51], "beeps 0");
}

}  // namespace
}  // namespace tavlo::host
