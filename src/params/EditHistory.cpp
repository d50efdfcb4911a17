/*
 * Keeps undo and redo steps by comparing the model with seen_, the snapshot of the last look, and
 * switches between the edited setup and reference_. Changes found by KeyHandled or Commit go
 * through Push onto undo_, which empties redo_; MoveStep carries steps between the two stacks.
 * Undo, Redo and Compare commit outstanding changes first, so an edit not yet recorded is not
 * lost. While a BeginStep is open, looking is suspended and the changes gather until the outermost
 * EndStep.
 */
#include "params/EditHistory.h"

#include <algorithm>

#include "console/Console.h"

namespace tavlo::params {

namespace {

// A run of value keys goes on: later values of the same cells, and cells the
// run changes on its way (a macro's follow-ups), join the step; a cell back
// at its first value leaves it.
void MergeChanges(std::vector<CellChange>& step, const std::vector<CellChange>& later) {
  // Both lists must be in ascending cell order, as they are walked side by side. A cell in both
  // keeps the oldest before and the newest after: 64 to 65 followed by 65 to 66 becomes 64 to 66,
  // and 65 back to 64 drops out.
  std::vector<CellChange> merged;
  merged.reserve(step.size() + later.size());
  auto a = step.begin();
  auto b = later.begin();
  while (a != step.end() || b != later.end()) {
    CellChange change;
    if (b == later.end() || (a != step.end() && a->cell < b->cell)) {
      change = *a++;
    } else if (a == step.end() || b->cell < a->cell) {
      change = *b++;
    } else {
      change = {a->cell, a->before, b->after};
      ++a;
      ++b;
    }
    if (change.before != change.after) merged.push_back(change);
  }
  step = std::move(merged);
}

void AddCells(std::vector<uint16_t>& cells, const std::vector<CellChange>& changes) {
  for (const CellChange& change : changes) cells.push_back(change.cell);
  // The cells of a compare and of a step may overlap when both are restored in one call; sorting
  // and removing duplicates lists each once.
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

}  // namespace

EditHistory::EditHistory(ParameterModel& model, size_t keptSteps)
    : model_(model), keptSteps_(std::max<size_t>(keptSteps, 1)) {}

void EditHistory::Start() {
  seen_.Take(model_);
  reference_.Take(model_);
  undo_.clear();
  redo_.clear();
  open_ = false;
  depth_ = 0;
  showingB_ = false;
  compared_.clear();
}

void EditHistory::KeyHandled(int keyCode) {
  if (depth_ > 0) return;
  std::vector<CellChange> changes = seen_.TakeChanges(model_);
  const bool valueKey = keyCode == console::Key::RollUp || keyCode == console::Key::RollDown;
  if (!changes.empty()) {
    // open_ is set only after a value key's step was stored, and undo, redo, compare and Commit
    // clear it, so the last step here is the one the run began.
    if (open_ && valueKey && !undo_.empty()) {
      EditStep& step = undo_.back();
      MergeChanges(step.changes, changes);
      ++revision_;
      // A run that came back to where it began changed nothing.
      if (step.changes.empty()) {
        undo_.pop_back();
        open_ = false;
        return;
      }
    } else {
      Push({{}, std::move(changes)});
    }
    open_ = valueKey;
    return;
  }
  // A value key that changed nothing, as at a limit, keeps the run open; another key ends it.
  open_ = open_ && valueKey;
}

void EditHistory::Absorb() {
  if (depth_ > 0) return;
  seen_.TakeChanges(model_);
}

bool EditHistory::Commit(std::string_view what) {
  if (depth_ > 0) return false;
  std::vector<CellChange> changes = seen_.TakeChanges(model_);
  open_ = false;
  if (changes.empty()) return false;
  Push({std::string(what), std::move(changes)});
  return true;
}

void EditHistory::BeginStep(std::string what) {
  if (depth_ == 0) {
    // This must come before depth_ rises, since Commit does nothing inside a step.
    Commit({});  // what the last key changed is a step of its own
    stepName_ = std::move(what);
  }
  ++depth_;
}

void EditHistory::EndStep() {
  if (depth_ == 0) return;
  // The depth falls to 0 before Commit is called, or Commit would refuse the step. An inner
  // EndStep only counts down.
  if (--depth_ == 0) Commit(stepName_);
}

void EditHistory::Push(EditStep step) {
  // The switch to B has to be stored before the edit made on it, so that undo takes back the edit
  // first and then the switch.
  if (showingB_) KeepLoadedSetup();
  PushKept(std::move(step));
}

void EditHistory::PushKept(EditStep step) {
  ++revision_;
  redo_.clear();
  undo_.push_back(std::move(step));
  while (undo_.size() > keptSteps_) undo_.pop_front();
}

void EditHistory::KeepLoadedSetup() {
  EditStep step{"A/B", std::move(compared_)};
  // compared_ holds B as before and A as after. Swapped, the step reads as going from A to B, so
  // undoing it gives A.
  for (CellChange& change : step.changes) std::swap(change.before, change.after);
  compared_.clear();
  showingB_ = false;
  // PushKept is used because Push would come back here. If A and B are equal there is no step to
  // add.
  if (!step.changes.empty()) PushKept(std::move(step));
}

void EditHistory::SwitchToEdited(Restored& restored) {
  if (!showingB_) return;
  seen_.Apply(model_, compared_, true);
  AddCells(restored.cells, compared_);
  compared_.clear();
  showingB_ = false;
}

void EditHistory::AfterRestore() {
  ++revision_;
  open_ = false;
  // The All screen edits a working copy of its field.
  if (model_.systemField >= 0 && model_.systemField < static_cast<int>(model_.SystemValues.size()))
    model_.systemWorkingValue = model_.SystemValues[static_cast<size_t>(model_.systemField)];
}

Restored EditHistory::Undo() { return MoveStep(undo_, redo_, false); }

Restored EditHistory::Redo() { return MoveStep(redo_, undo_, true); }

Restored EditHistory::MoveStep(std::deque<EditStep>& from, std::deque<EditStep>& to, bool after) {
  // An outstanding edit becomes a step here, which empties redo_, so a Redo then finds nothing. If
  // B was shown, that edit has also made B the edited setup.
  Commit({});
  Restored restored;
  SwitchToEdited(restored);
  if (!from.empty()) {
    to.push_back(std::move(from.back()));
    from.pop_back();
    const EditStep& step = to.back();
    seen_.Apply(model_, step.changes, after);
    AddCells(restored.cells, step.changes);
    // Points into the other stack, so it holds only until that step is moved back, dropped or
    // cleared.
    restored.step = &step;
  }
  AfterRestore();
  return restored;
}

void EditHistory::SetReference() {
  // compared_ describes the old reference, so it has to be turned into a step before the reference
  // is replaced.
  if (showingB_) KeepLoadedSetup();
  reference_.Take(model_);
}

Restored EditHistory::Compare() {
  Commit({});
  Restored restored;
  if (showingB_) {
    SwitchToEdited(restored);
  } else {
    // before = B, after = A (the model now).
    compared_ = reference_.Changes(model_);
    seen_.Apply(model_, compared_, false);
    AddCells(restored.cells, compared_);
    showingB_ = true;
  }
  AfterRestore();
  return restored;
}

size_t EditHistory::MemoryBytes() const {
  size_t bytes = 0;
  const auto add = [&](const EditStep& step) {
    bytes += sizeof(EditStep) + step.changes.capacity() * sizeof(CellChange);
    // A short text lies inside the string object and is already in sizeof(EditStep); only a longer
    // one adds its own block, with one byte for the terminator.
    if (step.what.capacity() > std::string().capacity()) bytes += step.what.capacity() + 1;
  };
  for (const EditStep& step : undo_) add(step);
  for (const EditStep& step : redo_) add(step);
  return bytes;
}

}  // namespace tavlo::params
