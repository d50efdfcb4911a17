/*
 * Feeds small configuration files to the loader and checks what arrives in the name tables,
 * default values, option lines and messages. The fixture writes the lines to a temporary
 * directory, builds a Configuration from that directory's prefix and lets the loader fill the
 * fixture's own members. The tests of section lines and host settings skip the loader and ask a
 * Configuration directly. The last group reads the configuration in the source data directory and
 * checks that it keeps to fixed sizes and column layouts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Configuration.h"
#include "host/FileSystem.h"
#include "support/TemporaryDirectory.h"

namespace tavlo::app {
namespace {

// Results stay in the members after Load returns, and appended_ and sent_ are not cleared between
// loads, so a test that loads twice sees what both left.
class ConfigurationTest : public ::testing::Test {
 protected:
  // Writes tavlo.ini with DOS line ends and returns the TAVLOINI prefix.
  std::string WriteIni(const std::vector<std::string>& lines) {
    // Binary mode, so the stream does no line-end translation on top of the explicit CR LF.
    std::ofstream file(directory_ / "tavlo.ini", std::ios::binary);
    for (const std::string& line : lines) file << line << "\r\n";
    // The slash is needed: the prefix is put before "tavlo.ini" as it stands, with no separator
    // added.
    return directory_.string() + "/";
  }

  // Runs the loader on lines and keeps what it filled.
  bool Load(const std::vector<std::string>& lines, bool playerResident = false) {
    const Configuration configuration(WriteIni(lines));
    ConfigurationTargets targets{names_, largeStep_, docDefault_, viewerCommand_};
    targets.appendOptionLine = [this](const std::string& line) { appended_.push_back(line); };
    targets.sendMessage = [this](const std::string& text) { sent_.push_back(text); };
    targets.playerResident = playerResident;
    return static_cast<bool>(configuration.LoadConfiguration(targets));
  }

  testing::TemporaryDirectory run_ = testing::DirectoryForThisTest("tavlo_cfg");
  // Refers into run_, which must therefore stay declared before it.
  const std::filesystem::path& directory_ = run_.Path();
  params::NameTables names_;
  int largeStep_ = 0;
  std::string docDefault_, viewerCommand_;
  std::vector<std::string> appended_, sent_;
};

TEST_F(ConfigurationTest, TavloIniIsAPlainPrefixWithoutFallback) {
  const std::string fallback = (directory_ / "fallback.ini").string();
  std::ofstream(fallback) << "[fend]\n";
  // The fallback file exists and could be read, so the failed load below shows that a given prefix
  // rules the other locations out.
  const Configuration configuration("/no/such/dir/", {fallback});
  EXPECT_EQ(configuration.Path(), "/no/such/dir/tavlo.ini");
  params::NameTables names;
  int large = 0;
  std::string doc, viewer;
  ConfigurationTargets targets{names, large, doc, viewer};
  EXPECT_FALSE(configuration.LoadConfiguration(targets));
  std::vector<std::string> lines(3);
  // -1 means there is no file to read; a file without the section gives 0 instead.
  EXPECT_EQ(configuration.GetSectionLines("usage", lines), -1);
}

TEST_F(ConfigurationTest, WithoutTavloIniTheFirstExistingLocationIsRead) {
  const std::string first = (directory_ / "a.ini").string();
  const std::string second = (directory_ / "b.ini").string();
  const std::string third = (directory_ / "c.ini").string();
  std::ofstream(second) << "x\n";
  std::ofstream(third) << "x\n";
  // The first path is never created and is passed over; the third exists too, so it is the order
  // that decides for the second.
  EXPECT_EQ(Configuration(std::nullopt, {first, second, third}).Path(), second);
  EXPECT_EQ(Configuration(std::nullopt, {first}).Path(), first);
}

TEST_F(ConfigurationTest, StandardLocationsEndWithInstalledAndSourceCopies) {
  const auto locations = Configuration::StandardLocations(host::HostAccess::System());
  ASSERT_GE(locations.size(), 3u);
  EXPECT_EQ(locations.front(), "tavlo.ini");
  // As the first existing location wins, a tavlo.ini in the working directory goes before the
  // installed copy, and that one before the source copy.
  EXPECT_EQ(locations[locations.size() - 2], host::InstalledDataDirectory() + "/tavlo.ini");
  EXPECT_EQ(locations.back(), host::SourceDataDirectory() + "/tavlo.ini");
}

TEST_F(ConfigurationTest, OptionLineSkipsCommentsAndIsAppendedOnce) {
  ASSERT_TRUE(Load({"[optio", "; switches", "/C8", "/N", "[fend]"}));
  // The comment before /C8 does not use up the one line that is taken; /N comes second and is
  // dropped.
  EXPECT_EQ(appended_, std::vector<std::string>{"/C8"});
}

TEST_F(ConfigurationTest, HeadersAreCaseSensitive) {
  // "[Option]" with a capital is no option header, so /C8 below it belongs to no section that is
  // read, while the tone section after it still loads.
  ASSERT_TRUE(Load({"[Option]", "/C8", "[progr", "000 001 Piano 1", "[fend]"}));
  EXPECT_TRUE(appended_.empty());
  EXPECT_EQ(names_.toneNames000[1], "Piano 1");
}

TEST_F(ConfigurationTest, FendStopsReading) {
  ASSERT_TRUE(Load({"[envir", "LargeCount=10", "[fend]", "[progr", "000 001 Piano 1", "[fend]"}));
  EXPECT_EQ(largeStep_, 10);
  EXPECT_EQ(names_.toneNames000[1], "");
}

TEST_F(ConfigurationTest, EnvironmentKeys) {
  struct Case {
    const char* line;
    int large;
    const char* doc;
    const char* viewer;
  };
  // The value starts after the first "=", so the second one in the DocDir line stays in the path.
  // Keys match by their beginning: LargeC and Editors are still taken. Text that is no number
  // counts as 0, and numbers beyond 16 bits are held at the nearest limit.
  const Case cases[] = {
      {"LargeCount=10", 10, "", ""},
      {"LargeC", 0, "", ""},  // no "=": the whole line is the value
      {"LargeCount=ten", 0, "", ""},
      {"LargeCount=99999999999", 32767, "", ""},  // a step, not a reason to overflow
      {"LargeCount=-99999999999", -32768, "", ""},
      {"DocDir=/usr/share/doc/=x", 5, "/usr/share/doc/=x", ""},
      {"Editor=less -R", 5, "", "less -R"},
      {"Editors", 5, "", "Editors"},
      {"largecount=3", 5, "", ""},
  };
  for (const Case& c : cases) {
    // Starting from 5 tells two outcomes apart: 0 means the line was taken and its value read as
    // zero, 5 means it left the step alone.
    largeStep_ = 5;
    docDefault_.clear();
    viewerCommand_.clear();
    ASSERT_TRUE(Load({"[envir", c.line, "[fend]"}));
    EXPECT_EQ(largeStep_, c.large) << c.line;
    EXPECT_EQ(docDefault_, c.doc) << c.line;
    EXPECT_EQ(viewerCommand_, c.viewer) << c.line;
  }
}

TEST_F(ConfigurationTest, SendMsOnlyWithoutResidentPlayer) {
  const std::vector<std::string> file{"[envir", "SendMs=F0 41 10 42 12 40 00 7F 00 41 F7",
                                      "[fend]"};
  // The load with a resident player must come first: sent_ keeps its entries, so in the other
  // order the message would already be there.
  ASSERT_TRUE(Load(file, true));
  EXPECT_TRUE(sent_.empty());
  ASSERT_TRUE(Load(file, false));
  // The text arrives with a blank after its last byte, which the line in the file does not have.
  EXPECT_EQ(sent_, std::vector<std::string>{"F0 41 10 42 12 40 00 7F 00 41 F7 "});
}

TEST_F(ConfigurationTest, ToneNamesByBankAndProgram) {
  // Banks 000 and 127 have tables of their own; the bank 008 line must not replace Piano 1 in
  // either. Programs count from 1 to 128, so program 000 leaves entry 0 empty and 129 does not
  // disturb Gun Shot at 128.
  ASSERT_TRUE(Load({"[progr", "000 001 Piano 1", "127 001 Acou Piano1", "008 001 Detuned",
                    "000 128 Gun Shot", "000 129 Beyond", "000 000 Zero", "[fend]"}));
  EXPECT_EQ(names_.toneNames000[1], "Piano 1");
  EXPECT_EQ(names_.toneNames127[1], "Acou Piano1");
  EXPECT_EQ(names_.toneNames000[128], "Gun Shot");
  EXPECT_EQ(names_.toneNames000[0], "");
}

TEST_F(ConfigurationTest, RhythmNamesAndDefaults) {
  names_.kitLevel = "old";
  // The columns are fixed: the name is 15 characters from offset 8, and the first hex value stands
  // at offset 25. In the second line the "lo" at offsets 23 and 24 belongs to neither, and 3a
  // shows that lower-case digits are read too.
  ASSERT_TRUE(Load({"[rhyth", "    035 Kick Drum 2      7F 40 40 40",
                    "    036 Kick Drum 1 toolo64 3a 00 7F", "    037", "[fend]"}));
  EXPECT_EQ(names_.drumNoteNames[35], "Kick Drum 2");
  EXPECT_EQ(names_.drumNoteNames[36], "Kick Drum 1 too");  // 15 columns
  EXPECT_EQ(names_.drumNoteNames[37], "");
  // Three lines give three bytes. The old text also had three, so adding to it instead of
  // replacing it would give six.
  ASSERT_EQ(names_.kitLevel.size(), 3u);
  EXPECT_EQ(static_cast<uint8_t>(names_.kitLevel[0]), 0x7F);
  EXPECT_EQ(static_cast<uint8_t>(names_.kitLevel[1]), 0x64);
  EXPECT_EQ(static_cast<uint8_t>(names_.kitPan[1]), 0x3A);
  EXPECT_EQ(static_cast<uint8_t>(names_.kitReverb[1]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>(names_.kitPitch[1]), 0x7F);
  // Note 037 has no values but still takes a place, which keeps list positions in step with the
  // notes.
  EXPECT_EQ(names_.kitPitch.size(), 3u);
}

TEST_F(ConfigurationTest, KitVariationsKeepRecordsBeyondTheCount) {
  // A total of 1 would make two entries, yet three records follow and all three are kept: the
  // total sets a minimum size, not a limit.
  ASSERT_TRUE(Load({"[oprhy", "Total 1", "009 041 Room Low Tom 2 extra", "017 036 MONDO Kick",
                    "025 038 Elec SD", "[fend]"}));
  ASSERT_EQ(names_.kitVariations.size(), 3u);
  EXPECT_EQ(names_.kitVariations[0].kitGroup, 9);
  EXPECT_EQ(names_.kitVariations[0].note, 41);
  // Names are exactly 12 columns: longer text is cut, and "MONDO Kick" with its 10 letters gets
  // two blanks.
  EXPECT_EQ(names_.kitVariations[0].name, "Room Low Tom");
  EXPECT_EQ(names_.kitVariations[1].name, "MONDO Kick  ");
  EXPECT_EQ(names_.kitVariations[2].kitGroup, 25);
}

TEST_F(ConfigurationTest, KitVariationListHasCountPlusOneEntries) {
  ASSERT_TRUE(Load({"[oprhy", "Total 3", "009 041 Room Low Tom", "[fend]"}));
  // A total of 3 gives 3 + 1 = 4 entries although only one record follows; the rest keep kit group
  // 0.
  ASSERT_EQ(names_.kitVariations.size(), 4u);
  EXPECT_EQ(names_.kitVariations[1].kitGroup, 0);  // matches no kit
}

TEST_F(ConfigurationTest, DrumKitListHoldsElevenEntries) {
  std::vector<std::string> file{"[drums"};
  // Thirteen kits, numbered 10 to 22, for a list of eleven: 20 is the last one kept. The stale
  // entry set below must be replaced, not kept in front.
  for (int k = 0; k < 13; ++k) file.push_back("   " + std::to_string(k + 10) + " KIT");
  file.push_back("[fend]");
  names_.drumKitList = {"stale"};
  ASSERT_TRUE(Load(file));
  ASSERT_EQ(names_.drumKitList.size(), Configuration::kDrumKitListSize);
  EXPECT_EQ(names_.drumKitList[0], "10 KIT");
  EXPECT_EQ(names_.drumKitList[10], "20 KIT");
}

TEST_F(ConfigurationTest, CommentOnTheLastLineIsNotData) {
  // There is no [fend], so the section is closed by the end of the file, and the comment just
  // before it must not become a second kit.
  ASSERT_TRUE(Load({"[drums", "   00 STANDARD", "; end of the list"}));
  EXPECT_EQ(names_.drumKitList, std::vector<std::string>{"00 STANDARD"});
}

TEST_F(ConfigurationTest, UnknownSectionsAreSkipped) {
  // The third line looks like a tone but stands under [host], so it must be passed over until a
  // header the loader knows comes up.
  ASSERT_TRUE(Load(
      {"[host]", "mpu=fluidsynth", "000 001 Not a tone", "[progr", "000 002 Piano 2", "[fend]"}));
  EXPECT_EQ(names_.toneNames000[1], "");
  EXPECT_EQ(names_.toneNames000[2], "Piano 2");
}

TEST_F(ConfigurationTest, ShiftJisAndUtf8LinesReadAlike) {
  // "ピアノ" in UTF-8 and in CP932.
  const Configuration utf8(WriteIni({"[progr", "000 001 \xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E"}));
  ConfigurationTargets targets{names_, largeStep_, docDefault_, viewerCommand_};
  ASSERT_TRUE(utf8.LoadConfiguration(targets));
  // Names are held in CP932 whichever encoding the file uses: nine UTF-8 bytes become six here.
  EXPECT_EQ(names_.toneNames000[1], "\x83\x73\x83\x41\x83\x6D");
  // Cleared so that the second check cannot pass on the name left by the first load. The next
  // WriteIni overwrites the file that the first object names, hence the UTF-8 load comes before
  // it.
  names_.toneNames000[1].clear();
  const Configuration sjis(WriteIni({"[progr", "000 001 \x83\x73\x83\x41\x83\x6D"}));
  ASSERT_TRUE(sjis.LoadConfiguration(targets));
  EXPECT_EQ(names_.toneNames000[1], "\x83\x73\x83\x41\x83\x6D");
}

TEST_F(ConfigurationTest, GetSectionLinesKeepsTheEndingHeader) {
  const Configuration configuration(WriteIni(
      {"[progr", "000 001 Piano 1", "[usage]", "one", "; note", "two", "three", "[fend]"}));
  std::vector<std::string> lines(21);
  // The result counts data lines only: the comment takes no slot, and the header that ends the
  // section is stored at index 3 without being counted.
  EXPECT_EQ(configuration.GetSectionLines("usage", lines), 3);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_EQ(lines[2], "three");
  EXPECT_EQ(lines[3], "[fend]");
}

TEST_F(ConfigurationTest, GetSectionLinesStopsWhenTheListIsFull) {
  const Configuration configuration(WriteIni({"[user messages", "a", "b", "c", "d"}));
  // The caller's list sets the limit: with two slots reading stops after "b", and the list is not
  // grown. The section is found by the beginning of its header.
  std::vector<std::string> lines(2);
  EXPECT_EQ(configuration.GetSectionLines("user ", lines), 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ConfigurationTest, GetSectionLinesAtEndOfFile) {
  const Configuration configuration(WriteIni({"[onrit", "k   1  Test", "; last"}));
  std::vector<std::string> lines(9);
  EXPECT_EQ(configuration.GetSectionLines("onrit", lines), 1);
  EXPECT_EQ(lines[0], "k   1  Test");
  EXPECT_EQ(lines[1], "");  // the trailing comment is not left in the list
  std::vector<std::string> none(9);
  EXPECT_EQ(configuration.GetSectionLines("usage", none), 0);
  EXPECT_EQ(none[0], "");
}

TEST_F(ConfigurationTest, HostSettingsAreKeyValuePairs) {
  const Configuration configuration(
      WriteIni({"[progr", "000 001 Piano 1", "[host]", "; outputs", " mpu = alsa:Port 1 ", "junk",
                "sb=synth", "[fend]", "late=1"}));
  // Blanks around the key and the value are trimmed, while the one inside "Port 1" stays. A line
  // without "=" gives no pair, and late=1 comes after [fend].
  const auto settings = configuration.GetHostSettings();
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[0], (std::pair<std::string, std::string>{"mpu", "alsa:Port 1"}));
  EXPECT_EQ(settings[1], (std::pair<std::string, std::string>{"sb", "synth"}));
}

// The configuration shipped with the program.
class ShippedConfigurationTest : public ::testing::Test {
 protected:
  ShippedConfigurationTest() : configuration_(host::SourceDataDirectory() + "/") {}
  Configuration configuration_;
};

TEST_F(ShippedConfigurationTest, LoadsNamesAndDefaults) {
  params::NameTables names;
  int largeStep = 0;
  std::string doc, viewer;
  std::vector<std::string> appended;
  ConfigurationTargets targets{names, largeStep, doc, viewer};
  targets.appendOptionLine = [&](const std::string& line) { appended.push_back(line); };
  ASSERT_TRUE(configuration_.LoadConfiguration(targets));
  EXPECT_EQ(names.toneNames000[1], "Piano 1");
  EXPECT_EQ(names.toneNames000[128], "Gun Shot");
  EXPECT_EQ(names.toneNames127[1], "Acou Piano1");
  EXPECT_EQ(names.toneNames127[128], "Jungle Tune");
  for (int program = 1; program <= 128; ++program) {
    EXPECT_FALSE(names.toneNames000[program].empty()) << program;
    EXPECT_FALSE(names.toneNames127[program].empty()) << program;
  }
  EXPECT_EQ(names.drumNoteNames[27], "High Q");
  EXPECT_EQ(names.drumNoteNames[36], "Kick Drum 1");
  EXPECT_EQ(names.drumNoteNames[87], "Open Surdo");
  // One default per note 27-89, as the kit defaults are filled.
  EXPECT_EQ(names.kitLevel.size(), 63u);
  EXPECT_EQ(names.kitPitch.size(), 63u);
  ASSERT_FALSE(names.drumKitList.empty());
  EXPECT_LE(names.drumKitList.size(), Configuration::kDrumKitListSize);
  EXPECT_EQ(names.drumKitList.front(), "00 STANDARD");
  // Strictly rising order also rules out the same kit entry appearing twice.
  for (std::size_t k = 1; k < names.drumKitList.size(); ++k)
    EXPECT_LT(names.drumKitList[k - 1], names.drumKitList[k]);
  EXPECT_GT(names.kitVariations.size(), 1u);
  EXPECT_EQ(largeStep, 10);
  EXPECT_FALSE(viewer.empty());
  EXPECT_EQ(appended.size(), 1u);
}

TEST_F(ShippedConfigurationTest, UsageFitsTheScreen) {
  std::vector<std::string> lines(21);
  const int count = configuration_.GetSectionLines("usage", lines);
  EXPECT_GT(count, 0);
  EXPECT_LE(count, 21);
  for (int i = 0; i < count; ++i) EXPECT_LE(lines[i].size(), 80u) << lines[i];
}

TEST_F(ShippedConfigurationTest, FourTemperamentsParse) {
  std::vector<std::string> lines(9);
  // Four temperaments take eight lines, one line with the name and one with the values for each;
  // the ninth slot leaves room for the ending header.
  ASSERT_GE(configuration_.GetSectionLines("onrit", lines), 8);
  int named = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string& line = lines[i];
    ASSERT_GE(line.size(), 8u) << line;
    // The fifth character is the temperament's number, and on a k line the name starts at offset
    // 7: "k   1  Test" gives 1 and "Test".
    const int n = line[4] - '0';
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 4);
    if (line[0] == 'k') {
      EXPECT_FALSE(line.substr(7).empty());
      ++named;
      continue;
    }
    // Note j has three digits at offset 4j + 4: the first fills offsets 8 to 10, the twelfth 52 to
    // 54, so a full line needs 55 characters. The limits 40 and 88 lie 24 either side of the
    // reference 064.
    for (int j = 1; j <= 12; ++j) {
      ASSERT_GE(line.size(), static_cast<std::size_t>(4 * j + 7)) << line;
      const int value = std::stoi(line.substr(4 * j + 4, 3));
      EXPECT_GE(value, 40) << line;
      EXPECT_LE(value, 88) << line;
    }
    EXPECT_EQ(line.substr(8, 3), "064") << "C is the reference note";
  }
  EXPECT_EQ(named, 4);
}

TEST_F(ShippedConfigurationTest, UserSectionHasParameterLines) {
  // One slot more than the 30 lines allowed, so a section that is too long shows as 31 instead of
  // being cut to a count that passes.
  std::vector<std::string> lines(31);
  const int count = configuration_.GetSectionLines("user ", lines);
  ASSERT_GT(count, 2);
  EXPECT_LE(count, 30);
  for (int i = 2; i < count; ++i) {
    const std::string& line = lines[i];
    // Rows starting with d have another layout, so only their length is checked and the hex
    // columns below are not read.
    if (line[0] == 'd') {
      EXPECT_GE(line.size(), 55u) << line;
      continue;
    }
    // The maximum stands at offsets 24 and 25 and must be read first, since it also tells headings
    // from parameters. Only parameter rows reach to the start value at offsets 59 and 60, hence
    // the second length check.
    ASSERT_GE(line.size(), 26u) << line;
    const int maximum = std::stoi(line.substr(24, 2), nullptr, 16);
    if (maximum > 0x80) continue;  // a heading row
    ASSERT_GE(line.size(), 61u) << line;
    EXPECT_EQ(line.substr(1, 2), "40") << line;
    const int minimum = std::stoi(line.substr(21, 2), nullptr, 16);
    const int start = std::stoi(line.substr(59, 2), nullptr, 16);
    EXPECT_LE(minimum, start) << line;
    EXPECT_LE(start, maximum) << line;
  }
}

}  // namespace
}  // namespace tavlo::app
