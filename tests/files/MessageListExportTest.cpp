/*
 * Checks the message list export, which turns the model into a text list (.def), a raw stream of
 * exclusive messages (.ex) and messages sent to the module. Tests set values in model_, run the
 * export and compare the three outputs with exact texts and counts. ExportLines runs it and
 * returns the list split into lines; Raw reads the stream the same run left behind, so it has to
 * come after ExportLines. Values at their defaults produce no part or drum lines, which is why the
 * counts start from a fixed minimum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "FilesFixture.h"
#include "files/MessageListExport.h"

namespace tavlo::files::testing {
namespace {

class MessageListExportTest : public FilesFixture {
 protected:
  MessageListExportTest() {
    // Without this the drum sections would also list notes that merely differ from the kit, and
    // the line counts below would not hold.
    params::KitCheck(model_);  // the drums at their kit defaults
  }
  std::vector<std::string> ExportLines(const ExportOptions& options = {}) {
    MessageListExport list(model_, send_);
    EXPECT_TRUE(list.Export(PathOf("setup"), options));
    std::vector<std::string> lines;
    std::string text = Read("setup.def");
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
      // Leaving the loop is needed here: npos + 2 wraps round to 1, and the search would start
      // again near the top of the text without end.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  static size_t CountStarting(const std::vector<std::string>& lines, const std::string& head) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.starts_with(head); });
  }
  std::vector<uint8_t> Raw() const {
    const std::string raw = Read("setup.ex");
    return {raw.begin(), raw.end()};
  }
};

TEST_F(MessageListExportTest, ASetupAtItsDefaultsListsTheFixedSections) {
  const std::vector<std::string> lines = ExportLines();
  const std::vector<std::string> headings = {
      " ; == all mode data ==",
      " ; == Part1 mode data (exclusive) ==       (Part,Value)",
      " ; == Part2 mode data (control change) ==",
      " ; == partial reserve data ==",
      " ; == drum setup data (Level) ==",
      " ; == drum setup data (Panpot) ==",
      " ; == drum setup data (Reverb Depth) ==",
      " ; == drum setup data (Chorus Depth) ==",
      " ; == drum setup data (Pitch Coarse) =="};
  for (const std::string& heading : headings)
    EXPECT_EQ(std::count(lines.begin(), lines.end(), heading), 1) << heading;
  // The nine headings, eleven system messages and two lines for the partial reserve block make 22.
  EXPECT_EQ(lines.size(), headings.size() + 11 + 2);
  EXPECT_EQ(lines[1], "@SEND F0 41 10 42 12 40 01 30 04 0B F7    ; Reverb 04:Hall 2         ");
  EXPECT_EQ(lines[3], "@SEND F0 41 10 42 12 40 01 33 40 4C F7    ;   64");
  // The block's 16 values run over two lines, ten here and six on the next. The closing 17 is the
  // checksum: address 51 hex plus values 18 hex is 105, and 105 + 23 = 128.
  EXPECT_EQ(lines[15], "@SEND F0 41 10 42 12 40 01 10 06 02 02 02 02 02 02 02 02 02 ");
  EXPECT_EQ(lines[16], "@SEND 00 00 00 00 00 00 17 F7 ");
  // The GS reset, eleven system messages and the partial reserve block.
  EXPECT_EQ(Raw().size(), 11u + 11 * 11 + 26);
}

TEST_F(MessageListExportTest, PartValuesOffTheirDefaultsAreListedWithTheirComments) {
  model_.Value(params::Row::VibratoRate, 1) = 80;
  // 64 is this row's default, so part 2 must add no line; the last check looks for its address, 40
  // 12.
  model_.Value(params::Row::VibratoRate, 2) = 64;
  model_.Value(params::Row::BendRange, 1) = 12;
  const std::vector<std::string> lines = ExportLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "@SEND F0 41 10 42 12 40 11 30 50 2F F7    ; ( 1 , 80) Vibrato rate"),
            1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "@SEND B0 65 00 64 00 06 0C "), 1);
  // The address byte 12 stands for part 2, as 11 does for part 1 in the line expected above.
  EXPECT_EQ(CountStarting(lines, "@SEND F0 41 10 42 12 40 12 "), 0u);
}

TEST_F(MessageListExportTest, TheSelectionChoosesTheControlChangeRows) {
  model_.Value(params::Row::Program, 1) = 5;
  model_.Value(params::Row::Volume, 3) = 90;
  // The volume is still expected as B2, channel 3, which is the part's number and not the receive
  // channel set here.
  model_.Value(params::Row::Channel, 3) = 9;  // listed on the part's own channel
  model_.Value(params::Row::Pan, 16) = 0;
  model_.Value(params::Row::Bank, 2) = 8;
  model_.Value(params::Row::BendRange, 4) = 3;
  struct Case {
    std::string selection;
    std::vector<std::string> listed;
  };
  // Each digit of the selection stands for a row: 7 is the bend range, and 1, 2 and 3 bring in
  // program, volume and pan. The bank line also carries a program change, since C1 00 follows B1
  // 00 08. A leading blank makes the whole selection list nothing, as do 0 and 89.
  const Case cases[] = {
      {"7", {"@SEND B3 65 00 64 00 06 03 "}},
      {"123", {"@SEND C0 05 ", "@SEND B2 07 5A ", "@SEND BF 0A 00 "}},
      {"6", {"@SEND B1 00 08 C1 00 "}},
      {"0", {}},
      {" 7", {}},
      {"89", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    const std::vector<std::string> lines = ExportLines({false, false, c.selection});
    const auto first =
        std::find(lines.begin(), lines.end(), " ; == Part2 mode data (control change) ==");
    const auto last = std::find(lines.begin(), lines.end(), " ; == partial reserve data ==");
    // The lines strictly between the two headings, so an unexpected extra line fails the case as
    // well as a missing one.
    EXPECT_EQ(std::vector<std::string>(first + 1, last), c.listed);
  }
}

TEST_F(MessageListExportTest, TheDisplayPatternIsListedOnFourLinesAndSentAsOneMessage) {
  model_.displayPattern.fill(0x20);
  ClearSent();
  const std::vector<std::string> lines = ExportLines();
  // 19 bytes as text, three characters each. The first line has room for 11 of the 64 pattern
  // bytes after its 8 header bytes, the next two take 19 each and the last takes 15: 11 + 19 + 19
  // + 15 = 64.
  const std::string spaces = [] {
    std::string s;
    for (int i = 0; i < 19; ++i) s += "20 ";
    return s;
  }();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], " ; == display dot data ==");
  EXPECT_EQ(lines[1], "@SEND F0 41 10 45 12 10 01 00 " + spaces.substr(0, 33));
  EXPECT_EQ(lines[2], "@SEND " + spaces);
  EXPECT_EQ(lines[3], "@SEND " + spaces);
  EXPECT_EQ(lines[4], "@SEND " + spaces.substr(0, 45) + "6F F7 ");
  const std::string display =
      "F0 41 10 45 12 10 01 00 " + spaces + spaces + spaces + spaces.substr(0, 21) + "6F F7";
  const std::vector<std::string> sent = SentTexts();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), display), 1);
  EXPECT_EQ(sent.size(), 1u + 11 + 1);  // display, system values, partial reserve
}

TEST_F(MessageListExportTest, TheRawFileIsAStreamOfWholeExclusiveMessages) {
  model_.displayPattern[3] = 0x1F;
  for (int part = 1; part <= 16; ++part)
    for (int row = 1; row <= 10; ++row)
      model_.Value(row, part) = static_cast<int16_t>(14 + part + row);
  model_.DrumValues[5][0] = 1;
  model_.DrumValues[61][4] = 70;
  ExportLines();
  const std::vector<uint8_t> raw = Raw();
  const auto messages = Messages(raw);
  size_t bytes = 0;
  for (const auto& m : messages) {
    bytes += m.size();
    ASSERT_GE(m.size(), 10u) << Hex(m);
    // A stray byte between two messages would be joined to the one before it by Messages, and the
    // F7 check below would then fail.
    EXPECT_EQ(m.front(), 0xF0);
    EXPECT_EQ(m.back(), 0xF7);
    // The sum starts at index 5, after F0 41 10 42 12, and leaves out the closing F7. With the
    // checksum included it must be a multiple of 128.
    int sum = 0;
    for (size_t i = 5; i + 1 < m.size(); ++i) sum += m[i];  // address, data and checksum
    EXPECT_EQ(sum & 0x7F, 0) << Hex(m);
  }
  EXPECT_EQ(bytes, raw.size());
  // The GS reset, the display pattern, 11 system values, 160 part values, the partial reserve
  // block and two drum values.
  EXPECT_EQ(messages.size(), 1u + 1 + 11 + 160 + 1 + 2);
}

TEST_F(MessageListExportTest, DrumValuesOffTheKitDefaultsNameTheirNote) {
  model_.names.kitLevel = std::string(82, '\x64');
  model_.names.drumNoteNames[36] = " Kick Drum 1";
  params::ParameterModel& m = model_;
  // Kit and model must agree on every level first, so that the one changed below is the single
  // line listed.
  for (auto& note : m.DrumValues) note[0] = 0x64;
  // Index 9 is note 36 (24 hex), the note named above. 41 + 02 + 24 + 50 hex is 183, and a
  // checksum of 73 (49) brings it to 256.
  m.DrumValues[9][0] = 0x50;
  const std::vector<std::string> lines = ExportLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "@SEND F0 41 10 42 12 41 02 24 50 49 F7    ;     Kick Drum 1"),
            1);
  EXPECT_EQ(CountStarting(lines, "@SEND F0 41 10 42 12 41 02 "), 1u);
}

TEST_F(MessageListExportTest, TheNullDeviceTakesTheFilesAndTheMessagesStillGoOut) {
  model_.displayPattern.fill(0x20);
  MessageListExport list(model_, send_);
  EXPECT_TRUE(list.Export(PathOf("setup"), {true, true, "7"}));
  EXPECT_FALSE(Exists("setup.def"));
  EXPECT_FALSE(Exists("setup.ex"));
  // One display message, eleven system messages and the partial reserve block; the selected bend
  // ranges are at their defaults and add none.
  EXPECT_EQ(SentMessages().size(), 13u);
}

TEST_F(MessageListExportTest, ABadBaseNameIsReported) {
  MessageListExport list(model_, send_);
  // The directory "missing" does not exist, and the export must report that and not create it.
  EXPECT_EQ(list.Export(PathOf("missing/setup"), {}).error, host::FileError::CannotCreate);
}

}  // namespace
}  // namespace tavlo::files::testing
