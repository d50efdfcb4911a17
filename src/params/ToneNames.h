#pragma once

#include <string>
#include <vector>

#include "console/Console.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// The drum kit a program of the rhythm part selects, from the kit list
// ("HH name", ascending): the first entry that sorts above the program's
// "HH " key, so a listed program finds its own entry and an unlisted one the
// next listed kit. A program above every entry keeps the highest kit listed
// (the last entry). Returns the name from the entry's fourth character;
// empty for an empty list.
std::string DrumKitName(const std::vector<std::string>& kitList, int program);

// The name of a part's tone (not the rhythm part) and the text colour it is
// shown in.
struct ToneName {
  std::string text;
  int colour = console::kWhite;
};
ToneName MelodicToneName(const ParameterModel& model, int part);

// Where the tone names stand on the Part2 screen.
inline constexpr int kToneNameColumn = 5, kToneNameWidth = 14;

// Prints the part's tone name at row 8 + part, column 5, 14 columns. For the
// rhythm part it brings the drum values and note names up to the kit first.
void ShowToneName(console::Console& console, ParameterModel& model, int part);

}  // namespace tavlo::params
