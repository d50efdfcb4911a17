/*
 * Checks how programs and banks turn into names, and how those names are shown in a part's row of
 * the screen. Drum kits are looked up in a text list, melodic tones in two name tables chosen by
 * bank and part. ShowToneName takes its input from the model, so the bank and program must be set
 * there first. For the rhythm part it also keeps the last kit name in the model and rebuilds the
 * note names when that name changes.
 */
#include "ScreenFixture.h"
#include "params/ToneNames.h"

namespace tavlo::params::testing {
namespace {

TEST(DrumKitNameTest, FindsTheListedOrTheNextKit) {
  // Each entry is a two-digit hexadecimal program, a space and the name, in ascending order.
  // Program 9 has no entry and takes the next higher one, 0x10; 0x11 goes on to 0x7F.
  const std::vector<std::string> kits = {"00 Standard", "08 Room", "10 Power", "7F CM-64"};
  const std::pair<int, std::string> cases[] = {{0, "Standard"}, {8, "Room"},     {9, "Power"},
                                               {0x10, "Power"}, {0x11, "CM-64"}, {0x7F, "CM-64"}};
  for (const auto& [program, name] : cases) EXPECT_EQ(DrumKitName(kits, program), name) << program;
}

TEST(DrumKitNameTest, ProgramAboveEveryEntryKeepsTheHighestKit) {
  const std::vector<std::string> kits = {"00 Standard", "08 Room", "10 Power"};
  // With no higher entry left, the last one is used.
  EXPECT_EQ(DrumKitName(kits, 0x30), "Power");
  EXPECT_EQ(DrumKitName(kits, 0x7F), "Power");
  EXPECT_EQ(DrumKitName({}, 5), "");
  // An entry with a number but no name gives an empty text.
  EXPECT_EQ(DrumKitName({"00"}, 0), "");
}

class ToneNameTest : public ScreenFixture {
 protected:
  ToneNameTest() {
    // The tables are indexed from 1 while programs count from 0, so program 16 finds entry 17,
    // "A17".
    for (int n = 1; n <= 128; ++n) {
      model_.names.toneNames000[n] = std::string("A").append(std::to_string(n));
      model_.names.toneNames127[n] = std::string("B").append(std::to_string(n));
    }
  }
  // The values stay in the model, so tests can call this just to set up a part and ignore the
  // result.
  ToneName NameFor(int part, int bank, int program) {
    model_.Value(Row::Bank, part) = static_cast<int16_t>(bank);
    model_.Value(Row::Program, part) = static_cast<int16_t>(program);
    return MelodicToneName(model_, part);
  }
};

TEST_F(ToneNameTest, NameFollowsTheBank) {
  struct Case {
    int part, bank, program;
    std::string text;
    int colour;
  };
  const Case cases[] = {
      {1, 0, 16, "A17", console::kWhite},           {1, 3, 120, "A121", console::kWhite},
      {1, 3, 121, "+SFX Variat.", console::kWhite}, {1, 8, 16, "+A17", console::kWhite},
      {1, 63, 0, "+A1", console::kWhite},           {1, 64, 0, " ???", console::kWhite},
      {1, 125, 4, " ???", console::kWhite},         {5, 125, 4, "B5", console::kYellow},
      {9, 125, 0, "B1", console::kYellow},          {11, 125, 0, " ???", console::kWhite},
      {1, 126, 0, "CM-32P mode", console::kWhite},  {1, 127, 5, "#B6", console::kWhite},
      {1, 200, 0, " ???", console::kWhite},         {1, 0, 300, "", console::kWhite},
  };
  for (const Case& c : cases) {
    const ToneName name = NameFor(c.part, c.bank, c.program);
    EXPECT_EQ(name.text, c.text) << c.part << " " << c.bank << " " << c.program;
    EXPECT_EQ(name.colour, c.colour) << c.part << " " << c.bank;
  }
}

TEST_F(ToneNameTest, ShowsTheNameInFourteenColumns) {
  NameFor(5, 125, 4);
  ShowToneName(console_, model_, 5);
  // Part 5 is on row 13. The 15th column is read too, to show that the text ends after 14.
  EXPECT_EQ(TextAt(13, 5, 15), "B5             ");
  EXPECT_EQ(AttributeAt(13, 5), console::kYellow);
  // Entry 1 belongs to program 0. The name is cut after 14 characters, at "A very long to".
  model_.names.toneNames000[1] = "A very long tone name";
  NameFor(5, 0, 0);
  ShowToneName(console_, model_, 5);
  EXPECT_EQ(TextAt(13, 5, 15), "A very long to ");
  EXPECT_EQ(AttributeAt(13, 5), console::kWhite);
}

TEST_F(ToneNameTest, RhythmPartRebuildsNoteNamesOnlyWhenTheKitChanges) {
  model_.names.drumKitList = {"00 Standard", "08 Room", "10 Power"};
  model_.names.drumNoteNames[36] = "Kick";
  model_.Value(Row::Program, 10) = 8;
  ShowToneName(console_, model_, 10);
  EXPECT_EQ(TextAt(18, 5, 14), "Room          ");
  EXPECT_EQ(model_.lastKitName, "Room");
  EXPECT_EQ(model_.DrumNoteNames[36], " Kick");
  // A marker text that a rebuild would overwrite; it survives the next call because the kit is
  // still "Room".
  model_.DrumNoteNames[36] = "untouched";
  ShowToneName(console_, model_, 10);
  EXPECT_EQ(model_.DrumNoteNames[36], "untouched");
  // Program 9 resolves to "Power", so the kit name differs and the note names are built again. The
  // marker keeps the program 9, not the entry's number 0x10.
  model_.Value(Row::Program, 10) = 9;
  ShowToneName(console_, model_, 10);
  EXPECT_EQ(TextAt(18, 5, 14), "Power         ");
  EXPECT_EQ(model_.DrumNoteNames[36], " Kick");
  EXPECT_EQ(model_.drumKitMarker, 9);
}

}  // namespace
}  // namespace tavlo::params::testing
