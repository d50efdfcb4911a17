/*
 * Checks the conversion between UTF-8 and CP932 against tables of exact bytes: texts that convert
 * both ways, input that has to turn into question marks, and the tests on bytes that tell the
 * encodings and the halves of a character apart. The functions are called directly and share no
 * state, so a new case is just another row.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/TextEncoding.h"

namespace tavlo::host {
namespace {

// The same text in both encodings. Only texts that survive both directions belong here.
struct Pair {
  std::string utf8;
  std::string cp932;
};

class RoundTripTest : public ::testing::TestWithParam<Pair> {};

TEST_P(RoundTripTest, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToCp932(GetParam().utf8), GetParam().cp932);
  EXPECT_EQ(Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
}

// The literal with B is split because a hex escape takes in every hex digit behind it: \x9FB would
// be one escape.
INSTANTIATE_TEST_SUITE_P(Texts, RoundTripTest,
                         ::testing::Values(Pair{"", ""}, Pair{"Part 10 *", "Part 10 *"},
                                           Pair{"音色", "\x89\xB9\x90\x46"},
                                           Pair{"ｱｲｳ", "\xB1\xB2\xB3"},
                                           Pair{"A─B",
                                                "A\x84\x9F"
                                                "B"},
                                           Pair{"C:\\TAVLO", "C:\\TAVLO"}, Pair{"～", "\x81\x60"}));

// One direction only: 81 60 decodes to the fullwidth tilde, so a wave dash does not come back.
TEST(TextEncoding, WaveDashMapsToTheCp932Tilde) { EXPECT_EQ(Utf8ToCp932("〜"), "\x81\x60"); }

struct Fallback {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(TextEncoding, Utf8ThatCannotBeCp932BecomesQuestionMarks) {
  // One question mark stands for a whole character, not for each byte: the four bytes of the emoji
  // give one, and so do the two left of a character that was cut off.
  const Fallback cases[] = {
      {"emoji",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"hangul",
       "x\xED\x95\x9C"
       "y",
       "x?y"},
      {"invalid byte",
       "a\xFF"
       "b",
       "a?b"},
      {"cut off at the end", "a\xE9\x9F", "a?"},
      {"two in a row", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp932(c.input), c.expected) << c.name;
}

TEST(TextEncoding, Cp932ThatDoesNotDecodeBecomesQuestionMarks) {
  // An unassigned pair is used up whole, so 85 40 Z gives "?Z". A lead byte without a valid trail
  // byte uses up only itself, so the carriage return after 89 survives.
  const Fallback cases[] = {
      {"unused single byte",
       "a\x80"
       "b",
       "a?b"},
      {"0xA0", "\xA0", "?"},
      {"lone lead byte at the end", "a\x89", "a?"},
      {"unassigned pair", "\x85\x40Z", "?Z"},
      {"lead byte before a non-trail", "\x89\x0Dz", "?\rz"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.input), c.expected) << c.name;
}

TEST(TextEncoding, IsValidUtf8) {
  // C0 AF would be "/" in two bytes instead of one, ED A0 80 is U+D800, and F4 90 80 80 is
  // U+110000, one past the end.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"abc", true},
      {"音色", true},
      {"\xF0\x9F\x98\x80", true},
      {"\x89\xB9", false},          // CP932
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE9\x9F", false},          // cut off
      {"\x80", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

TEST(TextEncoding, ToCp932DetectedConvertsOnlyUtf8) {
  EXPECT_EQ(ToCp932Detected("音色"), "\x89\xB9\x90\x46");
  // 89 cannot start a UTF-8 character, so the text is taken as CP932 already and returned
  // unchanged.
  EXPECT_EQ(ToCp932Detected("\x89\xB9\x90\x46"), "\x89\xB9\x90\x46");
  EXPECT_EQ(ToCp932Detected("plain ASCII"), "plain ASCII");
  EXPECT_EQ(ToCp932Detected("\xB1\xB2"), "\xB1\xB2");  // half-width kana stay
}

TEST(TextEncoding, IsSjisLeadByte) {
  // The values sit at the edges of the two lead ranges, 81 to 9F and E0 to FC; the half-width kana
  // between them are single bytes.
  const std::pair<unsigned char, bool> cases[] = {
      {'A', false},  {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
      {0xB1, false}, {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false},
  };
  for (const auto& [b, lead] : cases) EXPECT_EQ(IsSjisLeadByte(b), lead) << int{b};
}

// A double-byte character that would be split at the width stays out whole;
// a lead byte at the very end stands alone.
TEST(TextEncoding, FittingPrefixNeverSplitsADoubleByteCharacter) {
  const std::string text =
      "ab\x82\xa0"
      "c";  // a, b, one double-byte character, c
  // Width 3 would end between 82 and A0, so the prefix falls back to 2. Width 9 exceeds the text
  // and gives its length, 5.
  const std::pair<size_t, size_t> cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {9, 5}};
  for (const auto& [width, prefix] : cases) EXPECT_EQ(FittingPrefix(text, width), prefix) << width;
  EXPECT_EQ(FittingPrefix("ab\x82", 3), 3u);
}

}  // namespace
}  // namespace tavlo::host
