/*
 * Checks the option field, a blank-padded string of 128 characters built from the command tail,
 * the environment and lines appended later. FindOption searches that field and leaves up to three
 * values, which Value then returns, so a search has to come before the values are read. Number
 * turns such a text into an int without ever reporting an error.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

namespace tavlo::app {
namespace {

TEST(OptionsTest, BuildsTheFieldFromTailAndEnvironment) {
  const Options options("  /n /pr:20", std::string("/c8"));
  const std::string& field = options.OptionString();
  ASSERT_EQ(field.size(), 128u);
  // The tail loses its leading blanks and is put in capitals. The environment follows with no
  // blank between and keeps its case: 9 + 3 characters, then padding from index 12 on.
  EXPECT_EQ(field.substr(0, 13), "/N /PR:20/c8 ");
  EXPECT_EQ(field.find_first_not_of(' ', 12), std::string::npos);
}

TEST(OptionsTest, KeepsSecondBytesOfDoubleByteCharacters) {
  // 0x83 0x61 is a CP932 character whose second byte reads as 'a'.
  const Options options(
      "\x83"
      "a"
      "a",
      std::nullopt);
  // Only the third byte is a letter of its own and becomes 'A'. The literals are split after \x83
  // because a hex escape would take the 'a' as another digit.
  EXPECT_EQ(options.OptionString().substr(0, 3),
            "\x83"
            "aA");
}

TEST(OptionsTest, TruncatesAt128Characters) {
  Options options(std::string(120, 'X'), std::string(20, 'Y'));
  // 120 + 20 characters are cut to 128, which leaves 8 of the Y. The field is then full, so the
  // appended switch is dropped and not found.
  EXPECT_EQ(options.OptionString(), std::string(120, 'X') + std::string(8, 'Y'));
  options.AppendLine("/N");
  EXPECT_EQ(options.OptionString().size(), 128u);
  EXPECT_EQ(options.FindOption("/N"), 0);
}

TEST(OptionsTest, AppendLineStripsTrailingSpacesFirst) {
  Options options("/N", std::nullopt);
  options.AppendLine("/C8 ");
  EXPECT_EQ(options.OptionString().substr(0, 6), "/N/C8 ");
  EXPECT_NE(options.FindOption("/C8"), 0);
}

// Reset hands the configuration's line in again; a value at the end of the
// line must survive it.
TEST(OptionsTest, SameLineAgainLeavesTheFieldAsItWas) {
  Options options("/N", std::nullopt);
  options.AppendLine("/C:1911 1911");
  const std::string afterStartUp = options.OptionString();
  const uint64_t version = options.Version();
  options.AppendLine("/C:1911 1911");
  EXPECT_EQ(options.OptionString(), afterStartUp);
  // What was read from the field holds: it has not changed.
  EXPECT_EQ(options.Version(), version);
  // A second copy right behind the first would make "/C:1911 1911/C:1911 1911", where the first
  // copy's second value runs into a switch and is lost.
  ASSERT_NE(options.FindOption("/C:"), 0);
  EXPECT_EQ(options.Value(1), "1911 ");

  // A field replaced in between (the OP command) takes the line again.
  options.SetOptionString("/PR:20 ");
  EXPECT_NE(options.Version(), version);
  options.AppendLine("/C:1911 1911");
  EXPECT_EQ(options.OptionString().substr(0, 20), "/PR:20/C:1911 1911  ");
}

struct FindCase {
  const char* tail;
  const char* environment;  // nullptr: variable not set
  const char* name;
  // Counts from 1 over the joined field, so "/C8" after a tail of "/N" is at 3; 0 means not found.
  int position;
  // Each value is cut or padded to five characters. When no value is taken, the first holds the
  // switch's name instead.
  const char* values[3];
};

class FindOptionTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindOptionTest, FindsSwitchAndValues) {
  const FindCase& c = GetParam();
  Options options(c.tail, c.environment ? std::optional<std::string>(c.environment) : std::nullopt);
  EXPECT_EQ(options.FindOption(c.name), c.position);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(options.Value(i), c.values[i]) << "value " << i;
}

// One blank separates two values, so "1  2" has an empty one in the middle, and a fourth value is
// ignored. The lower-case "/pr:20" is found in the tail but not in the environment, which is not
// put in capitals.
INSTANTIATE_TEST_SUITE_P(
    Switches, FindOptionTest,
    ::testing::Values(FindCase{"/PR:20", nullptr, "/PR:", 1, {"20   ", "     ", "     "}},
                      // No space before the next switch: no value; field 1 keeps the name.
                      FindCase{"/PR:20/N", nullptr, "/PR:", 1, {"/PR: ", "     ", "     "}},
                      FindCase{"/PR:20/N", nullptr, "/N", 7, {"/N   ", "     ", "     "}},
                      FindCase{"/pr:20", nullptr, "/PR:", 1, {"20   ", "     ", "     "}},
                      FindCase{"", "/pr:20", "/PR:", 0, {"/PR: ", "     ", "     "}},
                      FindCase{"/N", "/C8", "/C8", 3, {"/C8  ", "     ", "     "}},
                      FindCase{"/N", "/C8", "/N", 1, {"/N   ", "     ", "     "}},
                      FindCase{"/C:1234 567", nullptr, "/C:", 1, {"1234 ", "567  ", "     "}},
                      FindCase{"/C:1  2", nullptr, "/C:", 1, {"1    ", "     ", "2    "}},
                      FindCase{"/W:123456", nullptr, "/W:", 1, {"12345", "     ", "     "}},
                      FindCase{"/C:1 2 3 4", nullptr, "/C:", 1, {"1    ", "2    ", "3    "}},
                      FindCase{"/C:1 2/N 3", nullptr, "/C:", 1, {"1    ", "     ", "     "}},
                      // A plain substring search also finds a switch inside a longer word.
                      FindCase{"/DEFD", nullptr, "/D", 1, {"/D   ", "     ", "     "}},
                      FindCase{"/TN", nullptr, "/N ", 0, {"/N   ", "     ", "     "}},
                      FindCase{"/N0", nullptr, "/N ", 1, {"/N   ", "     ", "     "}},
                      FindCase{"/TN", nullptr, "/X", 0, {"/X   ", "     ", "     "}}));

TEST(OptionsTest, FindOptionForgetsValuesOfAnEarlierSwitch) {
  Options options("/C:1 2 /W:7 ", std::nullopt);
  ASSERT_NE(options.FindOption("/C:"), 0);
  ASSERT_EQ(options.Value(1), "2    ");
  ASSERT_NE(options.FindOption("/W:"), 0);
  EXPECT_EQ(options.Value(0), "7    ");
  // "/W:" has one value only; a 2 here would be left over from "/C:".
  EXPECT_EQ(options.Value(1), "     ");
}

TEST(OptionsTest, ValueAfterColonAtEndOfFieldIsNotTaken) {
  // 124 + 4 characters fill the field exactly, so no blank follows the 9 to end the value.
  Options options(std::string(124, 'X') + "/W:9", std::nullopt);
  EXPECT_EQ(options.FindOption("/W:"), 125);
  EXPECT_EQ(options.Value(0), "/W:  ");
}

TEST(NumberTest, ReadsLeniently) {
  // Reading stops at the first character that does not fit, and with no digits before it the
  // result is 0. Numbers beyond the int range are held at its ends. The lowest int is written as a
  // subtraction because 2147483648 itself does not fit an int.
  const std::pair<const char*, int> cases[] = {
      {"20   ", 20},
      {"  42", 42},
      {"-5", -5},
      {"+7x", 7},
      {"12ab", 12},
      {"abc", 0},
      {"", 0},
      {"/PR: ", 0},
      {"&H7F", 127},
      {"&hff", 255},
      {"&H", 0},
      {"&HG1", 0},
      {"- 3", 0},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"1.9", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(Options::Number(text), value) << text;
}

}  // namespace
}  // namespace tavlo::app
