#pragma once

#include <span>

#include "midi/MessageText.h"
#include "midi/SendPath.h"
#include "params/ParameterModel.h"
#include "params/ScreenHost.h"

namespace tavlo::params {

// The messages the screens build for stored values, from the address table.

// Depth row 1-11 of controller source column 0-5, for part 1-16.
midi::MessageText PatchDepthMessage(const ParameterModel& model, int row, int column, int part);
// The twelve scale tunings of part 1-16 from the address of C, in one message.
midi::MessageText ScaleTuningMessage(const ParameterModel& model, int part);
// One value of drum map 1: note index 0-81, parameter 0-4 (level, pan,
// reverb, chorus, pitch).
midi::MessageText DrumValueMessage(const ParameterModel& model, int note, int parameter);
// The partial reserve of all parts as one block, in block order: part 10,
// parts 1-9, 11-16.
midi::MessageText PartialReserveMessage(const ParameterModel& model);

// Tells the module the stored values of cells (SetupCells() places, in
// that order) as the screens and loaders send them: one message per value,
// the partial reserve, the scale tuning and the display pattern as their
// blocks, many drum values as the drum bulk. Values of rows 12-17 also go
// to a player that keeps the controller state.
void SendSetupValues(midi::SendPath& sendPath, ScreenHost& host, const ParameterModel& model,
                     std::span<const uint16_t> cells);

}  // namespace tavlo::params
