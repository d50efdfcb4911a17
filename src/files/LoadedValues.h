#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"

namespace tavlo::files {

// What the two loaders share: telling the module about a value they stored.

// Sends the stored value of part row 1-10 with its data-set message, of rows
// 12-18 as channel messages; other rows go out elsewhere or not at all.
void SendLoadedPartValue(const params::ParameterModel& model, midi::SendPath& sendPath, int part,
                         int row);

// Redraws the eleven system fields in colour 7, sending each when send is
// set; then the All screen's current field is field 0 with its value.
void ShowLoadedSystemValues(console::Console& console, params::ParameterModel& model,
                            midi::SendPath& sendPath, bool send);

// A part's receive channel in colour 3 in the part table.
void ShowLoadedChannel(console::Console& console, const params::ParameterModel& model, int part);

// The base name of a path: its last element cut at its first ".". The
// directories before it are kept whole, dots and all.
std::string BaseName(const std::string& name);

}  // namespace tavlo::files
