#pragma once

#include "console/Console.h"

namespace tavlo::tools {

// The sunken frame of an input line or cursor row: dark top and left, light
// bottom and right.
inline void DrawSunkenFrame(console::Console& console, int left, int top, int right, int bottom) {
  const console::ColourRoles& roles = console.Roles();
  console.Line(left, top, right, top, roles.colDesk);
  console.Line(right, top, right, bottom, roles.colLight);
  console.Line(right, bottom, left, bottom, roles.colLight);
  console.Line(left, bottom, left, top, roles.colDesk);
}

}  // namespace tavlo::tools
