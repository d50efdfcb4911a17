#include "params/PartGraph.h"

#include <algorithm>

namespace tavlo::params {

namespace {

constexpr int kGraphColour = 2;
constexpr int kEnvelopeFill = 8;
constexpr int kBarsFill = 9;
constexpr int kStripColour = 5;

// Bars: baseline and top of the track, relative to the panel.
constexpr int kBarBase = 62;
constexpr int kBarTop = 14;

// A value outside 0-127 (as a file could load) stands at the nearer end.
int BarHeight(int value) { return std::clamp(value, 0, 127) * 48 / 127; }

}  // namespace

void DrawPartGraph(console::Console& console, const ParameterModel& model, int part, int row) {
  console.SetViewport(kGraphLeft, kGraphTop, kGraphRight, kGraphBottom, kEnvelopeFill, kGraphColour,
                      true);
  if (row <= Row::Release) {
    // The envelope's height follows the cutoff, so a darker tone looks flatter.
    const int c = model.Value(Row::Cutoff, part);
    const int steps[4][2] = {
        {model.Value(Row::Attack, part) / 3, (-58 * c) / 80},
        {model.Value(Row::Decay, part) / 3, (30 * c) / 80},
        {25, 0},
        {model.Value(Row::Release, part) / 3, (28 * c) / 80},
    };
    int x = 430, y = 78;
    for (const auto& step : steps) {
      console.Line(x, y, x + step[0], y + step[1], kGraphColour);
      x += step[0];
      y += step[1];
    }
  } else {
    const int d = model.Value(Row::VelocityDepth, part);
    const int o = model.Value(Row::VelocityOffset, part);
    console.Line(420, 112 - o / 2, 590, 112 - d - o / 2, kGraphColour);
  }
  console.ResetViewport();
  // Page 2 shows the separator between "Offset" and "RESERVE"; page 1 hides it.
  const auto& roles = console.Roles();
  console.Box(520, 98, 521, 128, row <= Row::Release ? roles.colRhythm : roles.colPanel);
}

void DrawPartBars(console::Console& console, const ParameterModel& model, int row, bool reset) {
  const auto& roles = console.Roles();
  if (reset) {
    console.SetViewport(kGraphLeft, kGraphTop, kGraphRight, kGraphBottom, kBarsFill, kGraphColour,
                        false);
    console.FilledBox(0, 0, 170, 12, kStripColour);
    DrawKeyboardStrip(console);
  } else {
    console.SetViewport(kGraphLeft, kGraphTop, kGraphRight, kGraphBottom, -1, -1, false);
  }
  for (int p = 1; p <= kParts; ++p) {
    const int h = BarHeight(model.Value(row, p));
    const int x = 45 + 7 * (p - 1);
    if (row == Row::Pan) {
      console.FilledBox(x + 5, kBarBase, x, kBarBase + 2 - h, roles.colMark);
      console.FilledBox(x, kBarBase + 2 - h, x + 5, kBarBase - h, roles.colDim);
    } else {
      console.FilledBox(x, kBarBase, x + 5, kBarBase - h, roles.colDim);
    }
    // The track above the bar or marker; starting one row higher keeps the
    // bar's top row (a value of 0 still shows one pixel row). A full bar
    // leaves no track to clear.
    if (kBarBase - h - 1 >= kBarTop)
      console.FilledBox(x + 5, kBarBase - h - 1, x, kBarTop, roles.colMark);
  }
}

void DrawKeyboardStrip(console::Console& console) {
  const int colDim = console.Roles().colDim;
  for (int n = 25; n <= 106; ++n) {
    switch (n % 12) {
      case 1:
      case 3:
      case 6:
      case 8:
      case 10:
        console.Box(2 * n - 48, 1, 2 * n - 47, 6, colDim);
        break;
      default:
        break;
    }
  }
}

}  // namespace tavlo::params
