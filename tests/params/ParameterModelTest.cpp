/*
 * Checks the parameter model without a screen: its defaults, the limits and follow-up rules used
 * in editing, and the drum data built from the name tables. Fixture tests start from
 * InitParameterModel, change values directly and then call the rule under test. Writing through
 * Value applies no rule, so a test can store a sum above the limit and ask about it afterwards.
 * Parts count from 1 to 16, and the same table has further columns for defaults and maximums. The
 * drum data depends on the program of part 10.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>

#include "host/TextEncoding.h"
#include "midi/MessageText.h"
#include "params/EditingRules.h"
#include "params/ModelSetUp.h"

namespace tavlo::params {
namespace {

class ModelTest : public testing::Test {
 protected:
  ModelTest() { InitParameterModel(model_, templates_); }

  // Adds up all parts, because the reserve limit applies to the total and not to a single part.
  int ReserveSum() const {
    int sum = 0;
    for (int part = 1; part <= kParts; ++part) sum += model_.Value(Row::PartialReserve, part);
    return sum;
  }

  ParameterModel model_;
  midi::MessageTemplates templates_;
};

TEST_F(ModelTest, EveryPartStartsFromTheSameDefaults) {
  for (int part = 1; part <= kParts; ++part) {
    for (int row = Row::VibratoRate; row <= Row::VelocityOffset; ++row)
      EXPECT_EQ(model_.Value(row, part), 64) << "row " << row << " part " << part;
    EXPECT_EQ(model_.Value(Row::Program, part), 0);
    EXPECT_EQ(model_.Value(Row::Volume, part), 100);
    EXPECT_EQ(model_.Value(Row::Pan, part), 64);
    EXPECT_EQ(model_.Value(Row::Reverb, part), 40);
    EXPECT_EQ(model_.Value(Row::Chorus, part), 0);
    EXPECT_EQ(model_.Value(Row::Bank, part), 0);
    EXPECT_EQ(model_.Value(Row::BendRange, part), 2);
    // Channels count from 0, so parts 1 to 16 start on channels 0 to 15.
    EXPECT_EQ(model_.Channel(part), part - 1);
  }
  EXPECT_EQ(model_.Value(Row::Volume, kDefaultColumn), 100);
  EXPECT_EQ(model_.Value(Row::Reverb, kDefaultColumn), 40);
}

TEST_F(ModelTest, MaximumColumn) {
  // Index 0 is a filler, since rows count from 1. The 80 is the cutoff, which stops lower than the
  // 114 of the rows around it, and the last entry is the bend range.
  const int expected[] = {0,   114, 114, 114, 80,  114, 114, 114, 114, 127,
                          127, 127, 127, 127, 127, 127, 127, 127, 24};
  for (int row = 1; row <= Row::BendRange; ++row)
    EXPECT_EQ(model_.Value(row, kMaximumColumn), expected[row]) << "row " << row;
  SetPartialReserveLimit(model_, 20);
  EXPECT_EQ(model_.Value(Row::PartialReserve, kMaximumColumn), 20);
  EXPECT_EQ(model_.partialReserveLimit, 20);
  // Limits are held to 0..127: -3 becomes 0 and 70000 becomes 127. The field and the maximum
  // column have to change together, or the two would give different limits.
  for (const auto& [limit, held] : {std::pair{-3, 0}, std::pair{70000, 127}}) {
    SetPartialReserveLimit(model_, limit);
    EXPECT_EQ(model_.partialReserveLimit, held) << limit;
    EXPECT_EQ(model_.Value(Row::PartialReserve, kMaximumColumn), held) << limit;
  }
}

TEST_F(ModelTest, PartialReserveFillsTheDefaultLimit) {
  // Nine parts with 2 and part 10 with 6 make 9 * 2 + 6 = 24, which leaves nothing for parts 11 to
  // 16.
  EXPECT_EQ(model_.Value(Row::PartialReserve, 10), 6);
  for (int part = 1; part <= 9; ++part) EXPECT_EQ(model_.Value(Row::PartialReserve, part), 2);
  for (int part = 11; part <= 16; ++part) EXPECT_EQ(model_.Value(Row::PartialReserve, part), 0);
  EXPECT_EQ(ReserveSum(), 24);
}

TEST_F(ModelTest, PartialReserveRuleHoldsTheSumToTheLimit) {
  EXPECT_TRUE(PartialReserveAllowed(model_));
  // PartialReserveExceeds tries a value without storing it: 24 - 2 + 3 = 25 is over the limit.
  // PartialReserveAllowed judges the values as stored, so the 3 must be written before it reports
  // false.
  EXPECT_TRUE(PartialReserveExceeds(model_, 2, 3));
  model_.Value(Row::PartialReserve, 2) = 3;
  EXPECT_FALSE(PartialReserveAllowed(model_));
  model_.Value(Row::PartialReserve, 2) = 2;
  // With part 1 at 1 the sum is 23, so 3 for part 2 gives 23 - 2 + 3 = 24, which just fits.
  model_.Value(Row::PartialReserve, 1) = 1;
  EXPECT_FALSE(PartialReserveExceeds(model_, 2, 3));
  model_.Value(Row::PartialReserve, 2) = 3;
  EXPECT_TRUE(PartialReserveAllowed(model_));
}

TEST_F(ModelTest, SystemValuesAndPatchControlDefaults) {
  const int system[] = {4, 0, 64, 64, 0, 2, 64, 8, 80, 19, 127};
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(model_.SystemValues[k], system[k]) << "value " << k;
  for (int part = 1; part <= kParts; ++part) EXPECT_EQ(model_.SampleBase(part), 60);

  const auto& patch = model_.PatchControlTable;
  for (int row = 0; row < kPatchRows; ++row) EXPECT_EQ(patch[row][kScaleTuningColumn], 64);
  EXPECT_EQ(patch[1][1], 66);  // pitch bend to pitch: +2 semitones
  EXPECT_EQ(patch[5][0], 10);  // modulation to LFO1 pitch depth
  EXPECT_EQ(patch[0][0], 0);
  EXPECT_EQ(patch[1][0], 64);
  EXPECT_EQ(patch[8][5], 64);
  EXPECT_EQ(patch[11][3], 0);
  // No program has the number -1, so the first KitCheck after a reset sees a change and fills the
  // drum values, even for program 0.
  EXPECT_EQ(model_.drumKitMarker, -1);
  // The name is kept in code page 932, so the UTF-8 literal is converted before the bytes are
  // compared.
  EXPECT_EQ(model_.Temperaments[0].name, host::Utf8ToCp932("平均律"));
  EXPECT_EQ(model_.Temperaments[0].tunings[11], 64);
}

TEST_F(ModelTest, ResetKeepsSystemValuesElevenToFourteenAndTheEditingState) {
  // Values 11 and 14 are the ends of the range a reset leaves alone. Value 2 lies outside it and
  // must return to 64.
  model_.SystemValues[11] = 7;
  model_.SystemValues[14] = 9;
  model_.SystemValues[2] = 100;
  model_.currentPart = 5;
  model_.temperamentIndex = 3;
  model_.Value(Row::Volume, 3) = 1;
  InitParameterModel(model_, templates_);
  EXPECT_EQ(model_.SystemValues[11], 7);
  EXPECT_EQ(model_.SystemValues[14], 9);
  EXPECT_EQ(model_.SystemValues[2], 64);
  EXPECT_EQ(model_.currentPart, 5);
  EXPECT_EQ(model_.temperamentIndex, 3);
  EXPECT_EQ(model_.Value(Row::Volume, 3), 100);
}

TEST_F(ModelTest, InitReloadsTheMessageTemplates) {
  EXPECT_EQ(templates_.entries[30], "00 04 ");
  EXPECT_EQ(templates_.BlockDigit(10), '0');
}

TEST(ModelTablesTest, MacroNamesFillTheirField) {
  // Names need their padding: a shorter one drawn over a longer one would leave old characters
  // behind.
  for (const auto& list : MacroNames)
    for (std::string_view name : list) EXPECT_EQ(name.size(), size_t{kMacroNameWidth}) << name;
  EXPECT_EQ(ReverbMacroNames[7], "07:Panning Delay  ");
  EXPECT_EQ(ChorusMacroNames[4], "04:Feedback Chorus");
}

TEST(ModelTablesTest, SystemFieldsAndControlSources) {
  EXPECT_EQ(SystemFieldTable[0].position, 403);
  EXPECT_EQ(SystemFieldTable[10].position, 218);
  EXPECT_EQ(SystemFieldTable[5].maximum, 7);
  EXPECT_EQ(SystemFieldTable[9].maximum, 127);
  EXPECT_EQ(ControlSourceMessages[2].status, 0xD0);
  // Status 0xD0 is channel pressure, which has a single data byte, so there is no fixed byte to
  // send ahead of the value and the entry holds -1.
  EXPECT_EQ(ControlSourceMessages[2].firstData, -1);
  EXPECT_EQ(ControlSourceMessages[3].firstData, 0x3C);
}

struct MacroCase {
  int field;
  int macro;
  std::array<int, 11> expected;  // system values 0-10 after the follow-up
};

class MacroFollowUpTest : public ModelTest, public testing::WithParamInterface<MacroCase> {};

TEST_P(MacroFollowUpTest, SetsTheDependentValues) {
  // Starting from 1 everywhere makes untouched values visible. The macro number is stored before
  // the call because MacroFollowUp is told only the field and reads the number from the model.
  for (int k = 0; k <= 10; ++k) model_.SystemValues[k] = 1;
  model_.SystemValues[GetParam().field] = static_cast<int16_t>(GetParam().macro);
  MacroFollowUp(model_, GetParam().field);
  for (int k = 0; k <= 10; ++k)
    EXPECT_EQ(model_.SystemValues[k], GetParam().expected[k]) << "value " << k;
}

// Field 0 sets values 1 to 4 and field 5 sets values 6 to 9. Value 10 stays 1 in all cases, as no
// macro reaches it.
INSTANTIATE_TEST_SUITE_P(
    Macros, MacroFollowUpTest,
    testing::Values(MacroCase{0, 6, {6, 0, 64, 32, 40, 1, 1, 1, 1, 1, 1}},
                    MacroCase{0, 0, {0, 3, 64, 80, 0, 1, 1, 1, 1, 1, 1}},
                    MacroCase{5, 7, {1, 1, 1, 1, 1, 7, 64, 80, 127, 127, 1}},
                    MacroCase{5, 1, {1, 1, 1, 1, 1, 1, 64, 5, 80, 19, 1}},
                    // not a macro field, or a value no macro has: nothing follows
                    MacroCase{2, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                    MacroCase{0, 9, {9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}));

class DrumModelTest : public ModelTest {
 protected:
  DrumModelTest() {
    NameTables& names = model_.names;
    // Each string holds one character per note, starting at note 27. Level, pan and reverb get
    // different patterns so that a mixed-up column shows in the results.
    for (int n = 0; n < 82; ++n) {
      names.kitLevel += static_cast<char>(100 + n % 20);
      names.kitPan += static_cast<char>(64);
      names.kitReverb += static_cast<char>(n);
    }
    names.kitPitch = "ab";  // short: the rest read as spaces
    for (int note = 0; note < 128; ++note)
      names.drumNoteNames[note] = "note" + std::to_string(note);
    // An entry gives kit group, note and name. Group 9 belongs to program 8 and group 57 to
    // program 56; note 88 lies just past the last named note, 87.
    names.kitVariations = {
        {9, 38, "Room Snare  "}, {57, 40, "Power Snare "}, {57, 88, "Outside     "}};
  }
  // Changes only the program; a test must still call KitCheck or BuildDrumNoteNames to bring the
  // drum data up to date.
  void SetKit(int program) { model_.Value(Row::Program, 10) = static_cast<int16_t>(program); }
};

TEST_F(DrumModelTest, KitCheckRefillsNotes27To89OncePerProgram) {
  // The 7 marks values that were not refilled. Index 0 is note 27, so index 62 is note 89, the
  // last one refilled, and index 63 is note 90.
  for (auto& note : model_.DrumValues) note.fill(7);
  KitCheck(model_);
  EXPECT_EQ(model_.drumKitMarker, 0);
  EXPECT_EQ(model_.DrumValues[0][0], 100);
  EXPECT_EQ(model_.DrumValues[62][0], 100 + 62 % 20);
  EXPECT_EQ(model_.DrumValues[62][1], 64);
  EXPECT_EQ(model_.DrumValues[62][2], 62);
  EXPECT_EQ(model_.DrumValues[62][3], 62);  // chorus from the reverb defaults
  EXPECT_EQ(model_.DrumValues[1][4], 'b');
  EXPECT_EQ(model_.DrumValues[2][4], ' ');
  EXPECT_EQ(model_.DrumValues[63][0], 7);  // note 90 keeps its value
  EXPECT_EQ(model_.DrumValues[81][4], 7);

  // An edit that the change of program must overwrite: index 10 goes back to 100 + 10 = 110.
  model_.DrumValues[10][0] = 1;
  SetKit(8);
  KitCheck(model_);
  EXPECT_EQ(model_.drumKitMarker, 8);
  EXPECT_EQ(model_.DrumValues[10][0], 110);
  EXPECT_EQ(model_.DrumValues[70][0], 7);

  // The same edit now has to survive, since the marker already equals program 8. Refilling on
  // every call would wipe out the user's drum changes.
  model_.DrumValues[10][0] = 1;
  KitCheck(model_);  // same program: nothing changes
  EXPECT_EQ(model_.DrumValues[10][0], 1);
}

TEST_F(DrumModelTest, StandardKitNamesAndVariations) {
  SetKit(8);
  BuildDrumNoteNames(model_);
  EXPECT_EQ(model_.DrumNoteNames[27], " note27");
  // A star marks a name taken from the kit's variations; other notes get a blank in its place, so
  // the names stay aligned.
  EXPECT_EQ(model_.DrumNoteNames[38], "*Room Snare  ");
  EXPECT_EQ(model_.DrumNoteNames[87], " note87");
  EXPECT_EQ(model_.DrumNoteNames[88], "");  // outside the named range

  // Building again for program 0 must remove the variation of the previous kit.
  SetKit(0);
  BuildDrumNoteNames(model_);
  EXPECT_EQ(model_.DrumNoteNames[38], " note38");
}

TEST_F(DrumModelTest, KitGroup57BlanksAllButItsOwnNotes) {
  // Program 56 falls in group 57, where the common note names do not apply: only notes with a
  // variation of this group get a name.
  SetKit(56);
  BuildDrumNoteNames(model_);
  EXPECT_EQ(model_.DrumNoteNames[27], " ");
  EXPECT_EQ(model_.DrumNoteNames[87], " ");
  EXPECT_EQ(model_.DrumNoteNames[40], "*Power Snare ");
  EXPECT_EQ(model_.DrumNoteNames[38], " ");
}

// A group is the first program of its block of eight, counted from 1: 63 lies in the block from 56
// and gives 57. Program 24 stands alone as 25, while 25 and 31 give 26. Programs 32, 64, 127 and
// even -1 fall back to group 1.
TEST(KitGroupTest, ProgramsMapToTheirKitFamily) {
  const std::pair<int, int> cases[] = {{0, 1},   {7, 1},   {8, 9},  {16, 17}, {24, 25},
                                       {25, 26}, {31, 26}, {32, 1}, {40, 41}, {48, 49},
                                       {56, 57}, {63, 57}, {64, 1}, {127, 1}, {-1, 1}};
  for (const auto& [program, group] : cases) EXPECT_EQ(KitGroup(program), group) << program;
}

}  // namespace
}  // namespace tavlo::params
