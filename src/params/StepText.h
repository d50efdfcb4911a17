#pragma once

#include <string>

#include "params/EditHistory.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// The name of a value as row 25 tells it: "Part 3 Level", "Reverb Macro",
// "Drum Map 1 Level 36".
std::string CellName(const ModelCell& cell, int part);

// What row 25 says after an undo ("Undo: Part 3 Level 100 → 64") or a redo
// ("Redo: ..."), as UTF-8: a value edited on a screen by its name and
// values (with how many more it changed), a command by its name and how many
// values it changed.
std::string StepText(const EditStep& step, bool undone, int part);

}  // namespace tavlo::params
