#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/Console.h"

namespace tavlo::tools {

// One value on which the editor and the module disagree, as the Verify
// window lists it.
struct Difference {
  std::string what;  // "Vibrato Rate", "Level 36"
  int part = 0;      // 1-16, or 0 where the value belongs to no part
  int editorValue = 0, moduleValue = 0;
};

// What the window's keys do with the differences it lists.
// Each returns the row-25 text of what it did.
struct VerifyActions {
  std::function<std::string()> sendEditorValues;  // S: the module takes the editor's values
  std::function<std::string()> takeModuleValues;  // T: the editor takes the module's
};

// The Verify window: the differences one per line (what, part, the editor's
// value, the module's), ten at a time, ↑ ↓ scroll; S sends the editor's
// values to the module, T takes the module's into the editor, either
// leaving nothing to list; ESC (or Q) closes it. "No differences." when the
// two agree. notes is the line under the list (what could not be compared).
class VerifyWindow {
 public:
  explicit VerifyWindow(console::Console& console) : console_(console) {}

  // Runs until ESC; what a key did shows on row 25 at once, and comes back
  // (empty when nothing was done).
  std::string Run(std::vector<Difference> differences, const std::string& notes,
                  const VerifyActions& actions);

 private:
  void Draw(const std::vector<Difference>& differences, int top, const std::string& notes);

  console::Console& console_;
};

}  // namespace tavlo::tools
