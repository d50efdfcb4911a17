/*
 * Checks the console's text output: cursor moves, colours, number and string pictures, scrolling
 * and popups. The tests drive the fixture's console, then read the result back from the screen
 * cells through TextAt, RowText and AttributeAt, or from the machine's text plane. Rows and
 * columns count from 1 here, while the text plane's own cursor counts from 0. Printing starts at
 * the cursor and uses the colour in force, so a test sets position and colour before it prints.
 * Several tests first fill cells with dots or letters, so that a blank that was written differs
 * from a cell left alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "ConsoleFixture.h"
#include "host/TextPlane.h"

namespace tavlo::console {
namespace {

using host::TextAttribute;

TEST_F(ConsoleTest, LocateUnpacksRowAndColumn) {
  // The argument is row * 100 + column, so 2502 is row 25, column 2.
  console.Locate(2502);
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.CursorColumn(), 2);
  console.Print("X");
  EXPECT_EQ(TextAt(25, 2, 1), "X");

  console.Locate(101);
  console.Print("Y");
  EXPECT_EQ(TextAt(1, 1, 1), "Y");
  EXPECT_EQ(console.CursorColumn(), 2);
}

TEST_F(ConsoleTest, CursorFollowsLocateWithItsShape) {
  console.LocateRowColumn(3, 7, true, 0, 15);
  const auto& cursor = machine.Text().GetCursor();
  EXPECT_TRUE(cursor.shown);
  // Row 3, column 7 becomes 2 and 6 in the text plane. Two printed letters then move the column
  // from 6 to 8.
  EXPECT_EQ(cursor.row, 2);
  EXPECT_EQ(cursor.column, 6);
  EXPECT_EQ(cursor.firstLine, 0);
  EXPECT_EQ(cursor.lastLine, 15);
  console.Print("ab");
  EXPECT_EQ(machine.Text().GetCursor().column, 8);
  console.HideCursor();
  EXPECT_FALSE(machine.Text().GetCursor().shown);
}

TEST_F(ConsoleTest, ColourPairs) {
  struct Case {
    int foreground, background;
    uint8_t attribute;
  };
  // A foreground of 0 with a nonzero background takes the background's colour with the flag set.
  // Otherwise the foreground's colour is used with the flag clear, even for the pair 0, 0.
  const Case cases[] = {
      {0, 4, TextAttribute::Make(kRed, true)},     // black on red
      {7, 0, TextAttribute::Make(kWhite, false)},  // plain white
      {3, 5, TextAttribute::Make(kCyan, false)},   // background ignored
      {0, 0, TextAttribute::Make(kBlack, false)},
  };
  for (const Case& c : cases) {
    console.SetColourPair(c.foreground, c.background);
    console.Locate(501);
    console.Print("Z");
    EXPECT_EQ(AttributeAt(5, 1), c.attribute) << c.foreground << "," << c.background;
  }
  console.SetColour(kGreen);
  EXPECT_EQ(console.Attribute(), TextAttribute::Make(kGreen, false));
}

TEST_F(ConsoleTest, PlainNumberForm) {
  const std::pair<int, const char*> cases[] = {{12, " 12 "}, {-12, "-12 "}, {0, " 0 "}};
  for (const auto& [value, expected] : cases) {
    console.Locate(101);
    console.Print(std::string(10, '.'));
    console.Locate(101);
    console.PrintNumber(value);
    EXPECT_EQ(TextAt(1, 1, std::string(expected).size()), expected) << value;
    // TextAt reads just the expected length, so the cursor is what reveals extra output: " 12 " is
    // four cells and leaves it at column 5.
    EXPECT_EQ(console.CursorColumn(), 1 + static_cast<int>(std::string(expected).size()));
  }
}

TEST_F(ConsoleTest, NumericPictures) {
  struct Case {
    const char* picture;
    int value;
    const char* shown;
  };
  // The minus sign uses up one of the # places: -99 fits "###", but -10 needs three cells in "##"
  // and so gets a leading % and is printed whole. Short numbers are padded on the left, and the
  // characters around the # run are printed as they stand.
  const Case cases[] = {
      {"(###)", 79, "( 79)"},     {"[###]", -5, "[ -5]"},    {" ###   ", 100, " 100   "},
      {"###  ", 1234, "%1234  "}, {"#####", -1234, "-1234"}, {"##", 5, " 5"},
      {"##", -10, "%-10"},        {"##", 100, "%100"},       {"###", -99, "-99"},
  };
  for (const Case& c : cases) {
    console.Locate(301);
    console.Print(std::string(12, '.'));
    console.Locate(301);
    console.PrintUsing(c.picture, c.value);
    const std::string shown = c.shown;
    // The extra cell must still hold its dot, which proves that nothing was written past the
    // picture.
    EXPECT_EQ(TextAt(3, 1, shown.size() + 1), shown + ".") << c.picture << " " << c.value;
  }
}

TEST_F(ConsoleTest, StringPictures) {
  struct Case {
    const char* picture;
    const char* text;
    const char* shown;
  };
  // The field is as wide as both ampersands and the spaces between them, so "&   &" is five cells.
  // Longer text is cut on the right, shorter text is padded with blanks, and an empty string still
  // fills the field.
  const Case cases[] = {
      {"&   &", "abcdefg", "abcde"},
      {"&   &", "ab", "ab   "},
      {"[&  &]", "xyz", "[xyz ]"},
      {"&&", "", "  "},
  };
  for (const Case& c : cases) {
    console.Locate(401);
    console.Print(std::string(12, '.'));
    console.Locate(401);
    console.PrintUsing(c.picture, std::string_view(c.text));
    const std::string shown = c.shown;
    EXPECT_EQ(TextAt(4, 1, shown.size() + 1), shown + ".") << c.picture << " " << c.text;
  }
}

TEST_F(ConsoleTest, StringPictureNeverCutsADoubleByteCharacter) {
  console.Locate(401);
  // The field has four cells. After "abc" one is left, too few for the two-byte kana, so it
  // becomes a blank instead of half a character.
  console.PrintUsing("&  &", std::string_view("abc\x82\xa0"));  // three letters and a kana
  EXPECT_EQ(TextAt(4, 1, 5), "abc  ");
}

TEST_F(ConsoleTest, FillingTheLastRowDoesNotScroll) {
  console.Locate(101);
  console.Print("top");
  console.Locate(2502);
  // 79 letters from column 2 end exactly in column 80.
  console.Print(std::string(79, 'm'));
  EXPECT_EQ(TextAt(1, 1, 3), "top");
  EXPECT_EQ(TextAt(25, 2, 79), std::string(79, 'm'));

  // Only what comes next scrolls the window.
  console.Print("n");
  EXPECT_EQ(TextAt(24, 2, 79), std::string(79, 'm'));
  EXPECT_EQ(TextAt(25, 1, 2), "n ");
  // The scroll moved the former row 2, which was blank, into row 1, and "top" is gone.
  EXPECT_EQ(TextAt(1, 1, 3), "   ");
}

TEST_F(ConsoleTest, PrintingColumn80MovesToTheNextRow) {
  console.Locate(101);
  console.Print(std::string(80, 't'));
  // Above the last row the cursor wraps at once, without waiting for the next character.
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
  console.Print("u");
  EXPECT_EQ(TextAt(1, 1, 1), "t");
  EXPECT_EQ(TextAt(2, 1, 1), "u");
}

TEST_F(ConsoleTest, DoubleByteCharacterIsNotSplitAtColumn80) {
  const std::string kana = "\x82\xa0";
  console.Locate(179);
  console.Print(kana);
  EXPECT_EQ(TextAt(1, 79, 2), kana);
  EXPECT_EQ(console.CursorRow(), 2);

  // Just one cell is left at column 80, so the kana goes whole to row 4 and ends before column 3.
  // From column 79 above, it still fitted.
  console.Locate(380);
  console.Print(kana);
  EXPECT_EQ(TextAt(3, 80, 1), " ");
  EXPECT_EQ(TextAt(4, 1, 2), kana);
  EXPECT_EQ(console.CursorColumn(), 3);
}

TEST_F(ConsoleTest, NewLineScrollsInsideTheTextWindow) {
  // Rows 1 to 25 get the letters A to Y, so a letter tells which row it came from.
  for (int row = 1; row <= 25; ++row) {
    console.Locate(row * 100 + 1);
    console.Print(std::string(1, static_cast<char>('A' + row - 1)));
  }
  console.SetTextWindow(7, 24);
  // Row 24 is the window's last row, so a new line there has to scroll.
  console.Locate(2401);
  console.NewLine();
  EXPECT_EQ(TextAt(6, 1, 1), "F");  // above the window: kept
  EXPECT_EQ(TextAt(7, 1, 1), "H");  // row 8 moved up
  EXPECT_EQ(TextAt(23, 1, 1), "X");
  EXPECT_EQ(TextAt(24, 1, 1), " ");
  EXPECT_EQ(TextAt(25, 1, 1), "Y");  // below the window: kept

  console.ClearText();
  EXPECT_EQ(TextAt(6, 1, 1), "F");
  EXPECT_EQ(TextAt(7, 1, 1), " ");
  // Clearing also puts the cursor on the window's first row.
  EXPECT_EQ(console.CursorRow(), 7);
}

TEST_F(ConsoleTest, RestoreKeepsRow25WrittenUnderThePopup) {
  console.Locate(101);
  console.Print("main screen");
  console.Locate(2502);
  console.Print("menu");
  console.OpenPopup("Title", 14);
  EXPECT_EQ(TextAt(10, 15, 5), "Title");
  EXPECT_EQ(AttributeAt(10, 15), TextAttribute::Make(kGreen, false));
  console.Locate(101);
  console.Print("popup text");
  console.Locate(2502);
  console.Print("HexDump:");

  // The test never saves the page itself, so opening the popup must have done it. Rows 1 and 10
  // return to their earlier contents, but row 25 keeps "HexDump:" and does not go back to "menu".
  console.RestoreTextPage();
  EXPECT_EQ(TextAt(1, 1, 11), "main screen");
  EXPECT_EQ(TextAt(10, 15, 5), "     ");
  EXPECT_EQ(TextAt(25, 2, 8), "HexDump:");
}

TEST_F(ConsoleTest, SaveTakesAllCells) {
  // Row 25, column 80 is the last cell of the page, so a copy that stopped short would miss the z.
  console.Locate(2580);
  console.Print("z");
  console.SaveTextPage();
  EXPECT_EQ(machine.Text().Backup().back().character, 'z');
}

TEST_F(ConsoleTest, PopupBlanksItsRows) {
  for (int row = 9; row <= 15; ++row) {
    console.Locate(row * 100 + 1);
    console.Print(std::string(80, 'x'));
  }
  console.OpenPopup("T", 14);
  for (int row = 10; row <= 14; ++row) {
    const std::string blank(58, ' ');
    // The popup covers columns 13 to 70, 58 cells. The title starts at column 15, hence two
    // blanks, the T and 55 more blanks.
    EXPECT_EQ(TextAt(row, 13, 58), row == 10 ? "  T" + blank.substr(3) : blank) << row;
    EXPECT_EQ(TextAt(row, 12, 1), "x");
    EXPECT_EQ(TextAt(row, 71, 1), "x");
  }
  EXPECT_EQ(RowText(9), std::string(80, 'x'));
  EXPECT_EQ(RowText(15), std::string(80, 'x'));
}

TEST_F(ConsoleTest, FullHeightPopupClearsRows7To24) {
  for (int row = 1; row <= 25; ++row) {
    console.Locate(row * 100 + 1);
    console.Print("row");
  }
  // With 24 as the last row the blanking starts at row 7 and reaches column 1, which the popup
  // ending at row 14 leaves alone.
  console.OpenPopup("unused", 24);
  EXPECT_EQ(TextAt(6, 1, 3), "row");
  EXPECT_EQ(TextAt(7, 1, 3), "   ");
  EXPECT_EQ(TextAt(24, 1, 3), "   ");
  EXPECT_EQ(TextAt(25, 1, 3), "row");
  // The text window is the whole screen again.
  console.Locate(2501);
  console.NewLine();
  // The popup had blanked row 24, so this text can only be row 25 moved up by the scroll.
  EXPECT_EQ(TextAt(24, 1, 3), "row");
}

}  // namespace
}  // namespace tavlo::console
