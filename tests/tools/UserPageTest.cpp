#include <gtest/gtest.h>

#include "tools/UserPage.h"

namespace tavlo::testing {
namespace {

TEST(UserPage, PartLinesGoToThePerPartRowsInOrder) {
  const std::vector<std::string> lines = {
      "h1",        "h2",        " 40 1n 15",     "d       01 02",
      " 40 01 30", " 40 1n 16", "d       7F FF", "[next]"};
  const tools::UserPage page = tools::ReadUserPage(lines, 7, 18);
  ASSERT_EQ(page.rows.size(), 3u);
  EXPECT_EQ(page.shown.size(), 5u);
  EXPECT_EQ(page.rows[0].partValues[1], 1);
  EXPECT_EQ(page.rows[0].partValues[2], 2);
  EXPECT_EQ(page.rows[0].partValues[3], 0);  // the line ends: the starting value
  EXPECT_FALSE(page.rows[1].perPart);
  EXPECT_EQ(page.rows[2].partValues[1], 0x7F);
  EXPECT_EQ(page.rows[2].partValues[2], 0x7F);  // FF held to 7F
  // Only as many lines as the screen has rows are shown.
  EXPECT_EQ(tools::ReadUserPage(lines, 7, 3).rows.size(), 1u);
}

TEST(UserPage, ARowIsFoundAtTheAddressItSendsTo) {
  // Minimum at column 22, maximum at 25: FF marks a heading.
  const std::string heading = " 40 00 04" + std::string(12, ' ') + "00 FF";
  const std::vector<std::string> lines = {"h1",        "h2",    " 40 1n 15",
                                          " 40 01 30", heading, " 4x 00 05"};
  const tools::UserPage page = tools::ReadUserPage(lines, 6, 18);
  EXPECT_EQ(page.RowAt(gs::MakeAddress(0x40, 0x13, 0x15), '3'), 1);
  EXPECT_EQ(page.RowAt(gs::MakeAddress(0x40, 0x13, 0x15), '4'), 0);  // another part's
  EXPECT_EQ(page.RowAt(gs::MakeAddress(0x40, 0x01, 0x30), '3'), 2);
  EXPECT_EQ(page.RowAt(gs::MakeAddress(0x40, 0x00, 0x04), '3'), 0);  // a heading
  EXPECT_FALSE(page.rows[3].ModuleAddress('3'));                     // no hex digit
}

}  // namespace
}  // namespace tavlo::testing
