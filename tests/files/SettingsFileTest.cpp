/*
 * Checks the settings file at two levels: EncodeSettings and DecodeSettings on plain bytes, and
 * SettingsFiles saving and loading real files in the fixture's directory. The tests share the
 * fixture's model_, console_ and send_: a save reads model_, and a load shows in model_, in the
 * captured messages and, when it fails, in row 25 of the console. Two load tests put model_ back
 * to its defaults between saving and loading, so that what matches afterwards came out of the
 * file. The failure tests look for the reverse: files or model as before, one beep and one error
 * text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "FilesFixture.h"
#include "files/SettingsFile.h"
#include "files/SettingsFiles.h"

namespace tavlo::files::testing {
namespace {

using params::Row::Channel;
using params::Row::PartialReserve;

class SettingsFileTest : public FilesFixture {
 protected:
  // Values off their defaults in every table the file holds.
  void ChangeEveryTable() {
    // The display, system and drum tables change at their first and last entries and the part
    // table at its last, so a table that is shifted or one entry short shows up in the offset
    // checks.
    model_.displayPattern[0] = 0x11;
    model_.displayPattern[63] = 0x3F;
    model_.SystemValues[0] = 5;
    model_.SystemValues[30] = 72;
    model_.Value(params::Row::VibratoRate, 1) = 80;
    model_.Value(params::Row::Cutoff, 3) = 70;
    model_.Value(params::Row::Volume, 3) = 90;
    model_.Value(20, 16) = 9;
    model_.DrumValues[0][0] = 100;
    model_.DrumValues[81][3] = 55;
  }
  // The cast keeps bytes above 0x7F positive where char is signed, and at() throws on an offset
  // past the end instead of reading beyond it.
  static uint8_t At(const std::string& bytes, size_t offset) {
    return static_cast<uint8_t>(bytes.at(offset));
  }
  // Columns 7 to 52 of row 25, padding included. The expected texts are filled with spaces to the
  // same 46 characters, so remains of a longer earlier message fail the comparison.
  std::string ErrorLine() const { return TextAt(25, 7, 46); }
};

TEST_F(SettingsFileTest, EveryTableStandsAtItsOffset) {
  ChangeEveryTable();
  const std::string bytes = EncodeSettings(model_);
  // 10 bytes of magic, 64 of display, 31 system values, 21 rows of 16 parts and 4 drum columns of
  // 82 notes: 10 + 64 + 31 + 336 + 328 = 769.
  ASSERT_EQ(bytes.size(), 769u);
  EXPECT_EQ(bytes.substr(0, 10), "TAVLOV1.20");
  EXPECT_EQ(At(bytes, 10), 0x11);
  EXPECT_EQ(At(bytes, 73), 0x3F);
  EXPECT_EQ(At(bytes, 74), 5);
  EXPECT_EQ(At(bytes, 104), 72);
  // Part values lie row by row with parts counted from 0, so row 4 of part 3 is at 105 + 64 + 2 =
  // 171.
  EXPECT_EQ(At(bytes, 105 + 16 * 1 + 0), 80);
  EXPECT_EQ(At(bytes, 105 + 16 * 4 + 2), 70);
  EXPECT_EQ(At(bytes, 105 + 16 * 20 + 15), 9);
  EXPECT_EQ(At(bytes, 441), 100);
  // Drum values lie column by column, though the model indexes them by note first. Note index 81
  // in column 3 lands at 441 + 246 + 81 = 768, the last byte of the file.
  EXPECT_EQ(At(bytes, 441 + 82 * 3 + 81), 55);
}

TEST_F(SettingsFileTest, MagicDecidesWhatIsRead) {
  const std::string body = EncodeSettings(model_).substr(10);
  struct Case {
    std::string bytes;
    SettingsRead read;
    bool oldVersion;
  };
  // The first eight characters must match exactly, case included; of the two after them, only 0a
  // marks an old version here, and even zz loads. The magic is judged before the length: an empty
  // file is no settings file, while the bare eight characters are a file too short. 768 bytes is
  // one less than a whole file.
  const Case cases[] = {
      {"TAVLOV1.20" + body, SettingsRead::Loaded, false},
      {"TAVLOV1.0a" + body, SettingsRead::Loaded, true},
      {"TAVLOV1.zz" + body, SettingsRead::Loaded, false},
      {"TAVLOV2.20" + body, SettingsRead::NotSettings, false},
      {"tavlov1.20" + body, SettingsRead::NotSettings, false},
      {"", SettingsRead::NotSettings, false},
      {"TAVLOV1.", SettingsRead::Short, false},
      {("TAVLOV1.20" + body).substr(0, 768), SettingsRead::Short, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 10) + " size " + std::to_string(c.bytes.size()));
    SettingsImage image;
    EXPECT_EQ(DecodeSettings(c.bytes, model_, image), c.read);
    EXPECT_EQ(image.oldVersion, c.oldVersion);
  }
}

TEST_F(SettingsFileTest, BytesAreHeldToTheirFieldsRange) {
  // 10 + 759 bytes make a whole file, so the length check passes and only the limits act on the
  // 255 in each value.
  const std::string bytes = "TAVLOV1.20" + std::string(759, '\xFF');
  SettingsImage image;
  ASSERT_EQ(DecodeSettings(bytes, model_, image), SettingsRead::Loaded);
  EXPECT_EQ(image.displayPattern[5], 127);
  EXPECT_EQ(image.systemValues[0], 7);     // a macro
  EXPECT_EQ(image.systemValues[2], 127);   // a level
  EXPECT_EQ(image.systemValues[20], 127);  // a sample base note
  const std::pair<int, int> rowLimits[] = {{0, 127},  {1, 114}, {4, 80},  {11, 24},
                                           {12, 127}, {18, 24}, {19, 16}, {20, 127}};
  for (const auto& [row, limit] : rowLimits) EXPECT_EQ(image.partValues[row][7], limit) << row;
  EXPECT_EQ(image.drumValues[40][2], 127);
}

TEST_F(SettingsFileTest, SaveNamesThreeFilesAfterTheBaseName) {
  std::filesystem::create_directories(PathOf("my.songs"));
  struct Case {
    std::string typed, base;
  };
  // The extension starts at the first dot of the last path component: live.v2.set becomes live,
  // while the dot in the directory my.songs stays.
  const Case cases[] = {
      {"my.songs/Setup.DEF", "my.songs/Setup"},
      {"AVeryLongSetupName", "AVeryLongSetupName"},
      {"live.v2.set", "live"},
  };
  SettingsFiles files(console_, model_, send_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string name = PathOf(c.typed);
    files.SaveSettings(name, {});
    // SaveSettings writes the shortened name back into its argument, which is why the caller
    // passes a variable.
    EXPECT_EQ(name, PathOf(c.base));
    EXPECT_EQ(Read(c.base + ".set"), EncodeSettings(model_));
    EXPECT_TRUE(Read(c.base + ".def").starts_with(" ; == all mode data ==\r\n"));
    // The explicit length is needed because the message contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(Read(c.base + ".ex").substr(0, 11),
              std::string("\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 11));
  }
  EXPECT_EQ(Beeps(), 0);
}

// Files from a system that wrote every name in capitals open, and saving
// over them leaves no second file beside them.
TEST_F(SettingsFileTest, CapitalisedFilesAreSavedOverAndLoaded) {
  for (const char* name : {"OLD.SET", "OLD.DEF", "OLD.EX"}) std::ofstream(PathOf(name)) << "x";
  ChangeEveryTable();
  SettingsFiles files(console_, model_, send_);
  std::string name = PathOf("OLD");
  files.SaveSettings(name, {});
  EXPECT_EQ(Read("OLD.SET"), EncodeSettings(model_));
  EXPECT_NE(Read("OLD.DEF").find(" ; == all mode data =="), std::string::npos);
  EXPECT_TRUE(Read("OLD.EX").starts_with("\xF0"));
  // This tells something only on a file system that keeps upper and lower case apart, where
  // OLD.set and OLD.SET can be two files.
  for (const char* lower : {"OLD.set", "OLD.def", "OLD.ex"})
    EXPECT_FALSE(std::filesystem::exists(PathOf(lower))) << lower;

  const params::ParameterModel saved = model_;
  InitParameterModel(model_, send_.Templates());
  files.LoadSettings(name);
  EXPECT_EQ(model_.DrumValues, saved.DrumValues);
  EXPECT_EQ(model_.SystemValues, saved.SystemValues);
  EXPECT_EQ(Beeps(), 0);
}

// Nothing is written under a name the user did not give, and the three
// files change together or not at all.
TEST_F(SettingsFileTest, AFailedSaveChangesNoFileAndNamesTheOneThatFailed) {
  std::filesystem::create_directory(PathOf("set.set"));  // the last of the three fails
  for (const char* old : {"set.def", "set.ex"}) Write(old, old);
  struct Case {
    std::string name;
    std::string error;
  };
  // The first case names setup.def because that file is tried first. In the second, .def and .ex
  // could be written and only .set cannot, so their old content must survive. The last two leave
  // no base name once directory and extension are taken off, so the error names no file.
  const Case cases[] = {
      {PathOf("no-such-directory/setup"), "         **Err : setup.def: Bad file name.    "},
      {PathOf("set"), "         **Err : set.set: Not a regular file. "},
      {PathOf("sub/"), "         **Err : Bad file name.               "},
      {PathOf(".def"), "         **Err : Bad file name.               "},
  };
  // Compares names only; the old files hold their own names as text, so the reads below catch a
  // changed content.
  const auto entries = [this] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> before = entries();
  SettingsFiles files(console_, model_, send_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int beeps = Beeps();
    std::string name = c.name;
    EXPECT_FALSE(files.SaveSettings(name, {}));
    EXPECT_EQ(ErrorLine(), c.error);
    EXPECT_EQ(AttributeAt(25, 7), AttributeAt(25, 52));  // the whole text in one colour
    EXPECT_EQ(Beeps() - beeps, 1);
    EXPECT_EQ(entries(), before);  // no TAVLO.set, no temporary
    EXPECT_EQ(Read("set.def"), "set.def");
    EXPECT_EQ(Read("set.ex"), "set.ex");
  }
}

TEST_F(SettingsFileTest, LoadStoresTheFileAndSendsWhatIsOffItsDefault) {
  ChangeEveryTable();
  // Both values must come back from the file although they equal the default column: the loop
  // below compares them with saved, and the channel message of part 5 is counted.
  model_.Value(PartialReserve, 1) = 0;  // equals the default column's entry
  model_.Value(Channel, 5) = 0;         // so does this
  SettingsFiles files(console_, model_, send_);
  std::string name = PathOf("setup");
  files.SaveSettings(name, {});
  const params::ParameterModel saved = model_;

  InitParameterModel(model_, send_.Templates());
  // Shows that a volume at its default in the file is passed over: 110 stays in the model, and no
  // volume message goes out on part 2's channel.
  model_.Value(params::Row::Volume, 2) = 110;  // the file holds the default 100 here
  model_.currentPart = 7;
  ClearSent();
  files.LoadSettings(name);

  EXPECT_EQ(model_.SystemValues, saved.SystemValues);
  EXPECT_EQ(model_.displayPattern, saved.displayPattern);
  for (int row = 0; row <= 20; ++row)
    for (int part = 1; part <= 16; ++part)
      if (!(row == params::Row::Volume && part == 2)) {
        EXPECT_EQ(model_.Value(row, part), saved.Value(row, part)) << row << "/" << part;
      }
  EXPECT_EQ(model_.Value(params::Row::Volume, 2), 110);
  for (int n = 0; n < params::kDrumNotes; ++n)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(model_.DrumValues[n][j], saved.DrumValues[n][j]);
  EXPECT_EQ(model_.currentPart, 7);
  // The system window's working copy must follow the loaded table: field 0 was saved as 5. The
  // current part is no content of the file and stays at 7.
  EXPECT_EQ(model_.systemField, 0);
  EXPECT_EQ(model_.systemWorkingValue, 5);

  const std::vector<std::string> sent = SentTexts();
  const auto count = [&](const std::string& text) {
    return std::count(sent.begin(), sent.end(), text);
  };
  EXPECT_EQ(count("F0 41 10 42 12 40 01 30 05 0A F7"), 1);  // reverb macro 5
  EXPECT_EQ(count("F0 41 10 42 12 40 11 30 50 2F F7"), 1);  // part 1 vibrato rate 80
  EXPECT_EQ(count("B2 07 5A"), 1);                          // part 3 volume 90
  EXPECT_EQ(count("F0 41 10 42 12 40 15 02 00 29 F7"), 1);  // part 5 receives on channel 1
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const std::string& t) { return t.starts_with("B1 07"); }),
            0);  // part 2's volume is at its default in the file
  // The counts above look for single messages; the total also catches one sent twice or one nobody
  // asked for.
  EXPECT_EQ(sent.size(), 11u + 3u + 16u);
}

TEST_F(SettingsFileTest, AFileThatIsNotWholeChangesNothing) {
  const std::string whole = EncodeSettings(model_);
  struct Case {
    std::optional<std::string> bytes;  // none: no file
    std::string error;
  };
  // The third case has 826 bytes, more than a whole file, so it is its beginning and not its
  // length that gets it refused.
  const Case cases[] = {
      {std::nullopt, "         **Err : File not found.              "},
      {whole.substr(0, 700), "         **Err : File too short.              "},
      {"Not a settings file at all" + std::string(800, 'x'),
       "         **Err : Not a settings file.         "},
      {"", "         **Err : Not a settings file.         "},
  };
  SettingsFiles files(console_, model_, send_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes ? c.bytes->substr(0, 10) : "no file");
    std::filesystem::remove(PathOf("part.set"));
    if (c.bytes) Write("part.set", *c.bytes);
    // Set after whole was encoded, so these two values differ from the file's and a load that
    // stored part of it before refusing could be seen.
    model_.Value(params::Row::Volume, 4) = 33;
    model_.SystemValues[2] = 99;
    // Row 25 is blanked for each case; the last two expect the same text, and the earlier one left
    // standing would pass for the later.
    console_.LocateRowColumn(25, 1);
    console_.Print(std::string(80, ' '));
    ClearSent();
    const int beeps = Beeps();
    files.LoadSettings(PathOf("part"));
    EXPECT_EQ(Beeps() - beeps, 1);
    EXPECT_EQ(ErrorLine(), c.error);
    EXPECT_TRUE(SentMessages().empty());
    EXPECT_EQ(model_.Value(params::Row::Volume, 4), 33);
    EXPECT_EQ(model_.SystemValues[2], 99);
  }
}

TEST_F(SettingsFileTest, AnOldFileGivesEveryPartItsOwnChannel) {
  model_.Value(Channel, 3) = 9;
  std::string bytes = EncodeSettings(model_);
  // The old magic is also ten bytes long, so the tables keep their offsets and only the version
  // differs.
  bytes.replace(0, 10, "TAVLOV1.0a");
  Write("old.set", bytes);
  SettingsFiles(console_, model_, send_).LoadSettings(PathOf("old"));
  // The 9 in the file is ignored. Channels are stored from 0, so part 3 gets 2.
  EXPECT_EQ(model_.Value(Channel, 3), 2);
  EXPECT_EQ(TextAt(11, 2, 2), " 3");
}

}  // namespace
}  // namespace tavlo::files::testing
