/*
 * Checks how glyphs are read from a .hex file, how character codes are matched to them, and which
 * font is used when the file is missing. Most tests share a small file written by the fixture,
 * which mixes good lines with lines the loader must skip. Expected glyphs are decoded from the
 * same hex strings that go into the file, so loading is compared row by row.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/Font.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::host {
namespace {

// Unifont's own rows for the characters the tests use.
constexpr const char* kHexA = "0000000018242442427E424242420000";
// Its 64 digits make it a glyph 16 pixels wide, with four digits a row; the strings of 32 digits
// are 8 pixels wide, with two digits a row.
constexpr const char* kHexOn = "008000803FFE0410021002207FFF00000FF8080808080FF8080808080FF80000";
constexpr const char* kHexKanaA = "00007F01090A0A080808081010202000";
constexpr const char* kHexBoxLine = "00000000000000FF0000000000000000";
constexpr const char* kHexSection = "000000003C42403C42423C02423C0000";

// Turns two hex digits into each row. In kHexA the digits at 8 and 9 are "18", so row 4 becomes
// 0x18.
Font::HalfGlyph Half(const std::string& hex) {
  Font::HalfGlyph glyph{};
  for (int row = 0; row < 16; ++row)
    glyph[row] = static_cast<uint8_t>(std::stoul(hex.substr(2 * row, 2), nullptr, 16));
  return glyph;
}

// The same with four digits a row: in kHexOn the digits from 8 to 11 are "3FFE", so row 2 becomes
// 0x3FFE.
Font::FullGlyph Full(const std::string& hex) {
  Font::FullGlyph glyph{};
  for (int row = 0; row < 16; ++row)
    glyph[row] = static_cast<uint16_t>(std::stoul(hex.substr(4 * row, 4), nullptr, 16));
  return glyph;
}

bool Blank(const Font::HalfGlyph& glyph) {
  for (uint8_t row : glyph)
    if (row != 0) return false;
  return true;
}

// A small .hex file in a directory of its own.
class HexFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "fonttest-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string itself, so the directory can be
    // taken from it only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "small.hex").string();
    // The stream closes when SetUp returns, so the file is complete before a test loads it.
    std::ofstream out(path_, std::ios::binary);
    out << "0041:" << kHexA << "\n"
        << "97F3:" << kHexOn << "\r\n"  // CRLF lines are read too
        << "FF71:" << kHexKanaA << "\n"
        << "2500:" << kHexBoxLine << "\n"
        << "00A7:" << kHexSection << "\n"
        << "0042:12345\n"                           // wrong length: ignored
        << "0044:" << std::string(32, 'G') << "\n"  // not hex: ignored
        << "not a glyph line\n"
        << "20089:" << kHexOn << "\n"  // beyond plane 0: ignored
        << "0043:" << kHexA;           // no final newline
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(HexFileTest, SingleByteGlyphsComeFromTheirCodepoints) {
  const auto font = Font::LoadHexFile(path_);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->HalfWidth('A'), Half(kHexA));
  // 'C' is the last line of the file, so this shows that a missing final newline loses nothing.
  EXPECT_EQ(font->HalfWidth('C'), Half(kHexA));
  // The byte 0xB1 stands for U+FF71, the codepoint under which the file holds the glyph.
  EXPECT_EQ(font->HalfWidth(0xB1), Half(kHexKanaA));  // half-width katakana A
  for (uint8_t b : {uint8_t{0x07}, uint8_t{0x81}, uint8_t{0x80}, uint8_t{0xFF}})
    EXPECT_TRUE(Blank(font->HalfWidth(b))) << int{b};
  // ASCII the file lacks or spoils comes from the built-in set.
  const auto builtIn = Font::BuiltIn();
  // 'B' has too few digits in the file and 'D' has digits that are not hex; both must be filled in
  // from the built-in font.
  EXPECT_EQ(font->HalfWidth('B'), builtIn->HalfWidth('B'));
  EXPECT_EQ(font->HalfWidth('D'), builtIn->HalfWidth('D'));
  EXPECT_FALSE(Blank(font->HalfWidth('D')));
}

TEST_F(HexFileTest, DoubleByteGlyphsGoThroughCp932) {
  const auto font = Font::LoadHexFile(path_);
  ASSERT_NE(font, nullptr);
  const Font::FullGlyph* on = font->FullWidth(0x89, 0xB9);  // CP932 for U+97F3
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(*on, Full(kHexOn));
  // A valid pair without a glyph gives null here, while a single byte without one gives a blank
  // glyph.
  EXPECT_EQ(font->FullWidth(0x88, 0x9F), nullptr);  // a kanji the file lacks
  EXPECT_EQ(font->FullWidth(0x89, 0x7F), nullptr);  // not a trail byte
  EXPECT_EQ(font->FullWidth(0x41, 0x41), nullptr);  // not a lead byte
}

TEST_F(HexFileTest, NarrowGlyphsInDoubleByteCellsAreCentredOrStretched) {
  const auto font = Font::LoadHexFile(path_);
  ASSERT_NE(font, nullptr);
  const Font::HalfGlyph section = Half(kHexSection);
  const Font::FullGlyph* centred = font->FullWidth(0x81, 0x98);  // U+00A7
  ASSERT_NE(centred, nullptr);
  // A shift by 4 leaves four empty columns on each side of the 8 pixels: the row 0x3C becomes
  // 0x03C0.
  for (int row = 0; row < 16; ++row) EXPECT_EQ((*centred)[row], section[row] << 4) << row;
  const Font::FullGlyph* line = font->FullWidth(0x84, 0x9F);  // U+2500, must join up
  ASSERT_NE(line, nullptr);
  // Row 7 is 0xFF in the file and must fill all 16 pixels. Centring would give 0x0FF0 and leave
  // gaps between neighbouring line characters.
  EXPECT_EQ((*line)[7], 0xFFFF);
  EXPECT_EQ((*line)[6], 0);
}

TEST(FontFile, MissingOrEmptyFileGivesNoFont) {
  EXPECT_EQ(Font::LoadHexFile("/nonexistent/unifont.hex"), nullptr);
  // A directory is not a font file either.
  EXPECT_EQ(Font::LoadHexFile("/"), nullptr);
  // A FIFO is refused at once instead of waiting for a writer.
  const testing::TemporaryDirectory directory = testing::DirectoryForThisTest("tavlo_font");
  const std::string fifo = (directory / "font.hex").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Font::LoadHexFile(fifo), nullptr);
}

TEST(BuiltInFont, HoldsUnifontAscii) {
  const auto font = Font::BuiltIn();
  EXPECT_EQ(font->HalfWidth('A'), Half(kHexA));
  // Covers each printable ASCII character except the space, which is rightly blank.
  for (int c = 0x21; c <= 0x7E; ++c) EXPECT_FALSE(Blank(font->HalfWidth(c))) << c;
  EXPECT_TRUE(Blank(font->HalfWidth(' ')));
  EXPECT_TRUE(Blank(font->HalfWidth(0xB1)));
  // The built-in font has no glyph for this pair, which the fallback test below uses to recognise
  // it.
  EXPECT_EQ(font->FullWidth(0x89, 0xB9), nullptr);
}

// Puts TAVLO_FONT back after each test, since the environment belongs to the whole process and
// would carry over into later tests.
class FontEnvironmentTest : public HexFileTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first, as it creates the directory and file that the tests point
    // the variable at.
    HexFileTest::SetUp();
    if (const char* old = std::getenv("TAVLO_FONT")) saved_ = old;
  }
  void TearDown() override {
    // Nothing saved means the variable is removed again.
    if (saved_.empty())
      ::unsetenv("TAVLO_FONT");
    else
      ::setenv("TAVLO_FONT", saved_.c_str(), 1);
    // The directory goes last, once the variable no longer points into it.
    HexFileTest::TearDown();
  }
  std::string saved_;
};

TEST_F(FontEnvironmentTest, TavloFontChoosesTheFile) {
  ::setenv("TAVLO_FONT", path_.c_str(), 1);
  const auto font = Font::Load();
  EXPECT_EQ(font->HalfWidth('C'), Half(kHexA));  // only the small file has 'C' as 'A'
  EXPECT_NE(font->FullWidth(0x89, 0xB9), nullptr);
}

TEST_F(FontEnvironmentTest, UnreadableTavloFontFallsBackToBuiltIn) {
  ::setenv("TAVLO_FONT", (dir_ / "missing.hex").c_str(), 1);
  // Unlike LoadHexFile, which gives null for a missing file, Load still hands back a font here.
  const auto font = Font::Load();
  EXPECT_EQ(font->HalfWidth('A'), Half(kHexA));
  EXPECT_EQ(font->FullWidth(0x89, 0xB9), nullptr);
}

TEST(InstalledUnifont, GivesAsciiKanaAndKanji) {
  const std::string path = "/usr/share/unifont/unifont_jp.hex";
  // The file comes from a system package, so the test is skipped where it is not installed.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "unifont package not installed";
  const auto font = Font::LoadHexFile(path);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->HalfWidth('A'), Half(kHexA));
  EXPECT_EQ(font->HalfWidth(0xB1), Half(kHexKanaA));
  const Font::FullGlyph* on = font->FullWidth(0x89, 0xB9);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(*on, Full(kHexOn));
  // First and last kanji of JIS level 1, and a level 2 one.
  EXPECT_NE(font->FullWidth(0x88, 0x9F), nullptr);
  EXPECT_NE(font->FullWidth(0x98, 0x72), nullptr);
  EXPECT_NE(font->FullWidth(0x98, 0x9F), nullptr);
}

}  // namespace
}  // namespace tavlo::host
