#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "params/ModelSnapshot.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// One undo step: the values it changed, before and after.
struct EditStep {
  // The command that made it ("Load song", "Reset"); empty for values
  // edited on a screen, which are named by their first value.
  std::string what;
  // By place, in SetupCells() order; the drum kit marker's last.
  std::vector<CellChange> changes;
};

// What Undo, Redo and Compare did to the model.
struct Restored {
  // The step undone or redone; nullptr when there was none.
  const EditStep* step = nullptr;
  // Every place that now holds another value, in SetupCells() order (and
  // maybe the kit marker's, which sends nothing): the values to send.
  std::vector<uint16_t> cells;
};

// The undo history of the setup and the compare with the setup as last
// loaded or saved.
//
// Steps are found by comparing the model with how it stood at the last look,
// not by the screens reporting each store: whatever a screen, a loader or a
// command stored between two keys is one step, and nothing a screen stores is
// missed. The program looks after every key it handled (KeyHandled), after
// every command (Commit), and lets pass what the song and the module change
// while a key is awaited (Absorb).
class EditHistory {
 public:
  static constexpr size_t kKeptSteps = 1000;

  explicit EditHistory(ParameterModel& model, size_t keptSteps = kKeptSteps);

  // The model as it stands is where the history starts: no steps, and the
  // setup the compare goes back to.
  void Start();

  // A key was handled: what it changed is one step. ROLL UP and ROLL DOWN
  // that go on changing the same values add to the step the run began.
  void KeyHandled(int keyCode);
  // What changed since the last look is no edit (the song's controllers,
  // the module's replies): the history takes it as it is.
  void Absorb();
  // What changed since the last look is one step, named what.
  // True when there was one.
  bool Commit(std::string_view what);

  // Everything stored from BeginStep to the matching EndStep is one step,
  // named what, whatever keys are read between them. Steps nest; the
  // outermost name counts. A command that reads or imports a whole setup
  // calls these around its work.
  void BeginStep(std::string what);
  void EndStep();

  // The model goes back by one step, or forward by one undone step. While
  // the loaded setup (B) is shown, the edited one comes back first.
  Restored Undo();
  Restored Redo();

  // The setup as it stands is the one last loaded or saved.
  void SetReference();
  // Shows the other setup: the loaded one (B) instead of the edited one (A)
  // or back. Only the values that differ change. An edit while B is shown
  // makes B the edited setup: the switch becomes an undo step of its own
  // before the edit, so undo still leads back to A.
  Restored Compare();
  bool ShowingLoadedSetup() const { return showingB_; }

  // The steps that lead from the start to the model as edited, oldest first.
  const std::deque<EditStep>& Steps() const { return undo_; }
  // Counts every change of the history: a step, an undo, a compare.
  uint64_t Revision() const { return revision_; }
  size_t UndoSteps() const { return undo_.size(); }
  size_t RedoSteps() const { return redo_.size(); }
  // What the kept steps take in memory, in bytes.
  size_t MemoryBytes() const;

 private:
  void Push(EditStep step);
  void PushKept(EditStep step);
  // Takes B as the edited setup (see Compare).
  void KeepLoadedSetup();
  void SwitchToEdited(Restored& restored);
  // Undo (before values) or redo (after values) of the last step of from.
  Restored MoveStep(std::deque<EditStep>& from, std::deque<EditStep>& to, bool after);
  void AfterRestore();

  ParameterModel& model_;
  size_t keptSteps_;
  ModelSnapshot seen_;       // the model at the last look
  ModelSnapshot reference_;  // the setup as last loaded or saved
  std::deque<EditStep> undo_;
  std::deque<EditStep> redo_;
  // The last step may still grow by a run of value keys.
  bool open_ = false;
  int depth_ = 0;
  std::string stepName_;
  bool showingB_ = false;
  uint64_t revision_ = 0;
  // While B is shown: the values that differ, before = B, after = A.
  std::vector<CellChange> compared_;
};

// RAII form of BeginStep / EndStep.
class EditStepScope {
 public:
  EditStepScope(EditHistory& history, std::string what) : history_(history) {
    history_.BeginStep(std::move(what));
  }
  ~EditStepScope() { history_.EndStep(); }
  EditStepScope(const EditStepScope&) = delete;
  EditStepScope& operator=(const EditStepScope&) = delete;

 private:
  EditHistory& history_;
};

}  // namespace tavlo::params
