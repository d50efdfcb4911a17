/*
 * Checks how stores into a ParameterModel become undo steps, and how undo, redo and the switch
 * between the edited setup and the loaded one (B) write them back. KeyHandled receives just the
 * key, so the store has to come first and the history finds the change by looking at the model.
 * Start fixes the state that the first differences and B are measured from. One test replays the
 * recorded steps on a copy of the start after random operations, and the last checks how a step is
 * worded.
 */
#include <gtest/gtest.h>

#include <random>

#include "console/Console.h"
#include "params/EditHistory.h"
#include "params/ModelSnapshot.h"
#include "params/StepText.h"

namespace tavlo::params {
namespace {

using Table = ModelCell::Table;
namespace Key = console::Key;

constexpr ModelCell kVolume3{Table::PartValue, Row::Volume, 3};
constexpr ModelCell kRate1{Table::PartValue, Row::VibratoRate, 1};
constexpr ModelCell kMacro{Table::SystemValue, 0};
constexpr ModelCell kPreLpf{Table::SystemValue, 1};

// Every value of the setup, to compare two models by.
std::vector<int> SetupValues(const ParameterModel& model) {
  std::vector<int> values;
  for (const ModelCell& cell : SetupCells()) values.push_back(ValueOf(model, cell));
  // The marker is not among SetupCells(), so it is added by hand; a marker that undo failed to
  // restore would otherwise go unnoticed.
  values.push_back(model.drumKitMarker);
  return values;
}

class EditHistoryTest : public ::testing::Test {
 protected:
  EditHistoryTest() {
    // Set before Start, so 100 and 64 are both where undoing everything ends and what Compare
    // shows as the loaded setup.
    model_.Value(Row::Volume, 3) = 100;
    model_.Value(Row::VibratoRate, 1) = 64;
    history_.Start();
  }

  // A key that stores value in cell, as a screen does.
  void Edit(const ModelCell& cell, int value, int key = Key::RollUp) {
    SetValue(model_, cell, value);
    history_.KeyHandled(key);
  }

  ParameterModel model_;
  EditHistory history_{model_};
};

TEST_F(EditHistoryTest, ARunOfValueKeysOnOneValueIsOneStepAndAnyOtherKeyEndsIt) {
  Edit(kVolume3, 101);
  Edit(kVolume3, 102);
  Edit(kVolume3, 103);
  // Neither key changes a value, yet they close the run: the 90 below makes a second step, 103 to
  // 90, instead of stretching the first to 100 to 90.
  history_.KeyHandled(Key::Down);  // the cursor moves on and back
  history_.KeyHandled(Key::Up);
  Edit(kVolume3, 90, Key::RollDown);
  ASSERT_EQ(history_.UndoSteps(), 2u);
  // The cell is taken from the step itself, so this checks that there is one change and that it
  // runs from 100 to 103, not which cell it names.
  EXPECT_EQ(history_.Steps()[0].changes,
            (std::vector<CellChange>{{history_.Steps()[0].changes[0].cell, 100, 103}}));

  history_.Undo();
  EXPECT_EQ(model_.Value(Row::Volume, 3), 103);
  history_.Undo();
  EXPECT_EQ(model_.Value(Row::Volume, 3), 100);
  EXPECT_EQ(history_.Undo().step, nullptr);  // nothing left
}

TEST_F(EditHistoryTest, ARunBackToItsFirstValueLeavesNoStepAndFollowUpsJoinTheRun) {
  Edit(kVolume3, 101);
  // The run still remembers its first old value, 100, so this store leaves no difference and the
  // step disappears.
  Edit(kVolume3, 100, Key::RollDown);
  EXPECT_EQ(history_.UndoSteps(), 0u);

  // A macro and the values it sets on its way, step by step.
  SetValue(model_, kMacro, 1);
  history_.KeyHandled(Key::RollUp);
  SetValue(model_, kMacro, 2);
  // A second value stored by the same key does not end the run: one step holds the macro from 0 to
  // 2 and this value from 0 to 4.
  SetValue(model_, kPreLpf, 4);
  history_.KeyHandled(Key::RollUp);
  ASSERT_EQ(history_.UndoSteps(), 1u);
  EXPECT_EQ(history_.Steps()[0].changes.size(), 2u);
  history_.Undo();
  EXPECT_EQ(model_.SystemValues[0], 0);
  EXPECT_EQ(model_.SystemValues[1], 0);
}

TEST_F(EditHistoryTest, ANewChangeAfterAnUndoDropsTheRedoSteps) {
  Edit(kVolume3, 110, Key::HomeClr);
  Edit(kRate1, 70, Key::HomeClr);
  history_.Undo();
  EXPECT_EQ(history_.RedoSteps(), 1u);
  const Restored redone = history_.Redo();
  ASSERT_NE(redone.step, nullptr);
  EXPECT_EQ(model_.Value(Row::VibratoRate, 1), 70);
  history_.Undo();
  // The rate's step is waiting to be redone, but it was recorded on top of volume 100. With 50
  // stored it no longer follows from the current state, so it goes and the rate stays 64.
  Edit(kVolume3, 50, Key::HomeClr);
  EXPECT_EQ(history_.RedoSteps(), 0u);
  EXPECT_EQ(history_.Redo().step, nullptr);
  EXPECT_EQ(model_.Value(Row::VibratoRate, 1), 64);
}

TEST_F(EditHistoryTest, ACommandIsOneStepWhateverKeysItReadsAndWhatTheSongChangesIsNone) {
  model_.Value(Row::Pan, 5) = 10;  // the song's controller, while a key is awaited
  // Takes the pan into the state later differences are measured from. Without this the step below
  // would hold three changes, and undoing it would reset the pan too.
  history_.Absorb();
  {
    // While the scope lives, neither KeyHandled nor Absorb splits off or swallows its changes. The
    // step is complete when the scope ends, hence the block around it before the count is checked.
    EditStepScope step(history_, "Load song");
    SetValue(model_, kVolume3, 20);
    history_.KeyHandled(Key::Return);  // a question the command asks
    SetValue(model_, kRate1, 20);
    history_.Absorb();
  }
  ASSERT_EQ(history_.UndoSteps(), 1u);
  EXPECT_EQ(history_.Steps()[0].what, "Load song");
  EXPECT_EQ(history_.Steps()[0].changes.size(), 2u);
  history_.Undo();
  EXPECT_EQ(model_.Value(Row::Volume, 3), 100);
  EXPECT_EQ(model_.Value(Row::VibratoRate, 1), 64);
  EXPECT_EQ(model_.Value(Row::Pan, 5), 10);
}

TEST_F(EditHistoryTest, KeepsAsManyStepsAsItIsToldAndDropsTheOldest) {
  EditHistory history(model_, EditHistory::kKeptSteps);
  history.Start();
  // One key more than is kept. Neighbouring values differ even where 127 wraps to 0, so each key
  // makes a step; the one dropped is 100 to 1, and the undos end at 1, not 100.
  for (int i = 1; i <= 1001; ++i) {
    SetValue(model_, kVolume3, i % 128);
    history.KeyHandled(Key::HomeClr);
  }
  EXPECT_EQ(history.UndoSteps(), 1000u);
  while (history.Undo().step != nullptr) {
  }
  EXPECT_EQ(model_.Value(Row::Volume, 3), 1);  // the state after the first step
}

TEST_F(EditHistoryTest, CompareSwitchesOnlyTheValuesThatDifferAndAnEditInBKeepsB) {
  Edit(kVolume3, 120, Key::HomeClr);
  Edit(kRate1, 30, Key::HomeClr);
  const Restored toB = history_.Compare();
  EXPECT_TRUE(history_.ShowingLoadedSetup());
  EXPECT_EQ(toB.cells.size(), 2u);
  EXPECT_EQ(model_.Value(Row::Volume, 3), 100);
  const Restored toA = history_.Compare();
  EXPECT_EQ(toA.cells, toB.cells);
  EXPECT_EQ(model_.Value(Row::Volume, 3), 120);
  EXPECT_EQ(history_.UndoSteps(), 2u);  // compare is no step

  history_.Compare();
  // The switch to B is recorded as a step before this edit. The steps are then volume, rate,
  // switch, and rate 64 to 40, so two undos lead back to 120 and 30.
  Edit(kRate1, 40, Key::HomeClr);  // B becomes the edited setup
  EXPECT_FALSE(history_.ShowingLoadedSetup());
  EXPECT_EQ(model_.Value(Row::Volume, 3), 100);
  history_.Undo();  // the edit
  history_.Undo();  // the switch to B
  EXPECT_EQ(model_.Value(Row::Volume, 3), 120);
  EXPECT_EQ(model_.Value(Row::VibratoRate, 1), 30);
}

TEST_F(EditHistoryTest, UndoWhileBIsShownBringsTheEditedSetupBackFirst) {
  Edit(kVolume3, 120, Key::HomeClr);
  Edit(kRate1, 30, Key::HomeClr);
  history_.Compare();
  // Switching back sets volume 100 to 120 and rate 64 to 30, then the undone step sets the rate to
  // 64 again. The rate is listed once, although it was written twice and ends as it began.
  const Restored undone = history_.Undo();
  EXPECT_FALSE(history_.ShowingLoadedSetup());
  EXPECT_EQ(model_.Value(Row::Volume, 3), 120);
  EXPECT_EQ(model_.Value(Row::VibratoRate, 1), 64);
  EXPECT_EQ(undone.cells.size(), 2u);  // the switch back and the undone rate
}

TEST_F(EditHistoryTest, ASaveWhileBIsShownMakesBTheEditedSetup) {
  Edit(kVolume3, 120, Key::HomeClr);
  history_.Compare();
  // The reference now equals what the model holds, so the next compare has nothing to switch. The
  // way back to 120 survives as a step, which the undo at the end takes.
  history_.SetReference();
  EXPECT_FALSE(history_.ShowingLoadedSetup());
  EXPECT_TRUE(history_.Compare().cells.empty());
  history_.Compare();
  history_.Undo();
  EXPECT_EQ(model_.Value(Row::Volume, 3), 120);
}

// Random edits, runs, commands, undos, redos and compares: the model always
// equals the start with the history's steps replayed (or, while B is shown,
// the loaded setup), undoing everything gives the start and redoing
// everything the edited setup.
TEST_F(EditHistoryTest, RandomEditsUndosAndRedosAlwaysMatchTheStepsReplayed) {
  const std::vector<int> keys = {Key::RollUp, Key::RollDown, Key::HomeClr, Key::Down, 'x'};
  const auto cells = SetupCells();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    ParameterModel model;
    model.Value(Row::Program, 10) = 0;
    EditHistory history(model);
    history.Start();
    const ParameterModel start = model;
    std::vector<int> reference = SetupValues(model);
    // A plain remainder instead of a standard distribution, whose results may differ between
    // libraries, keeps a failing seed repeatable.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int op = 0; op < 300; ++op) {
      const int what = pick(10);
      if (what < 5) {
        // One key's stores: one to three values, now and then the kit marker.
        for (int n = pick(3) + 1; n > 0; --n)
          SetValue(model, cells[static_cast<size_t>(pick(static_cast<int>(cells.size())))],
                   pick(128));
        if (pick(8) == 0) model.drumKitMarker = pick(128);
        history.KeyHandled(keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]);
      } else if (what == 5) {
        EditStepScope step(history, "Load");
        for (int n = pick(40); n > 0; --n)
          SetValue(model, cells[static_cast<size_t>(pick(static_cast<int>(cells.size())))],
                   pick(128));
        if (pick(2) == 0) {
          history.SetReference();
          reference = SetupValues(model);
        }
      } else if (what == 6) {
        history.Undo();
      } else if (what == 7) {
        history.Redo();
      } else if (what == 8) {
        history.Compare();
      } else {
        history.KeyHandled(Key::Left);
      }
      if (history.ShowingLoadedSetup()) {
        ASSERT_EQ(SetupValues(model), reference) << "op " << op;
        // The steps lead to the edited setup, not to B, so there is nothing to replay against
        // while B is shown.
        continue;
      }
      // The replay begins at the start, so it relies on no step having been dropped as too old,
      // and on Steps() leaving out the undone ones.
      ParameterModel replayed = start;
      for (const EditStep& step : history.Steps()) {
        for (const CellChange& change : step.changes)
          SetPlaceValue(replayed, change.cell, change.after);
      }
      ASSERT_EQ(SetupValues(replayed), SetupValues(model)) << "op " << op << " what " << what;
    }
    history.Commit({});
    // The round trip has to begin in the edited setup with no redo step left; otherwise the values
    // saved as edited would not be the ones that redoing everything ends on.
    if (history.ShowingLoadedSetup()) history.Compare();
    while (history.Redo().step != nullptr) {
    }
    const std::vector<int> edited = SetupValues(model);
    while (history.Undo().step != nullptr) {
    }
    EXPECT_EQ(SetupValues(model), SetupValues(start));
    while (history.Redo().step != nullptr) {
    }
    EXPECT_EQ(SetupValues(model), edited);
  }
}

TEST(StepText, NamesTheValueAsTheScreenShowsItOrTheCommand) {
  // A change refers to its cell by the place in SetupCells(), so the place is looked up rather
  // than written as a number that shifts with the list.
  const auto index = [](const ModelCell& cell) {
    const auto cells = SetupCells();
    return static_cast<uint16_t>(std::find(cells.begin(), cells.end(), cell) - cells.begin());
  };
  struct Case {
    EditStep step;
    bool undone;
    std::string text;
  };
  // Undo is worded from the new value to the old, redo the other way round. Program 24 reads 25,
  // channel 3 reads 4 and 16 reads off; drum row 9 is note 36, counted from 27. An unnamed step
  // shows its first change and counts the rest, a named one counts all its changes.
  const Case cases[] = {
      {{{}, {{index(kVolume3), 64, 100}}}, true, "Undo: Part 3 Level 100 → 64"},
      {{{}, {{index(kVolume3), 64, 100}}}, false, "Redo: Part 3 Level 64 → 100"},
      {{{}, {{index({Table::PartValue, Row::Program, 2}), 0, 24}}},
       true,
       "Undo: Part 2 Program 25 → 1"},
      {{{}, {{index({Table::PartValue, Row::Channel, 4}), 3, 16}}},
       true,
       "Undo: Part 4 Receive Channel off → 4"},
      {{{}, {{index(kMacro), 4, 6}, {index(kPreLpf), 0, 0}}},
       true,
       "Undo: Reverb Macro 6 → 4 (+1 value)"},
      {{{}, {{index({Table::PartValue, Row::BendRange, 1}), 2, 12}}},
       true,
       "Undo: Part 1 Bend Range 12 → 2"},
      {{{}, {{index({Table::Drum, 9, 0}), 100, 90}}}, true, "Undo: Drum Map 1 Level 36 90 → 100"},
      {{"Load song", {{0, 1, 2}, {1, 1, 2}}}, true, "Undo: Load song (2 values)"},
  };
  for (const Case& c : cases) EXPECT_EQ(StepText(c.step, c.undone, 1), c.text);
}

}  // namespace
}  // namespace tavlo::params
