/*
 * Ends a screen on F1 to F10 or TAB by setting its flag to -1, and serves section lines from what
 * the test stored.
 */
#include "kit/FakeScreenHost.h"

#include <algorithm>

namespace tavlo::kit {

void FakeScreenHost::CommonKeys(int& flag) {
  const int code = console::Console::KeyCode(console_.LastKey());
  if ((code >= console::Key::F1 && code <= console::Key::F10) || code == console::Key::Tab)
    flag = -1;
}

int FakeScreenHost::GetSectionLines(std::string_view, std::vector<std::string>& lines) {
  if (!section) return -1;
  const size_t n = std::min(lines.size(), section->size());
  std::copy_n(section->begin(), n, lines.begin());
  return static_cast<int>(n);
}

}  // namespace tavlo::kit
