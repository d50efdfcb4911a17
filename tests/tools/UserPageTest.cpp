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

}  // namespace
}  // namespace tavlo::testing
