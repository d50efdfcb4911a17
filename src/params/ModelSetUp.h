#pragma once

#include "midi/MessageText.h"
#include "params/ModelTables.h"
#include "params/ParameterModel.h"

namespace tavlo::params {

// Setting the model up: defaults, the partial reserve limit and the drum kit
// of part 10.

// Defaults of the value tables, the patch-control table and the drum kit
// marker, and the message templates read afresh. The editing state kept from
// program start and system values 11-14 are left alone. The caller reads the
// configuration file right after (it belongs to the application).
void InitParameterModel(ParameterModel& model, midi::MessageTemplates& templates);

// The "/PR:" limit: largest partial reserve of a part and of the sum, held
// to 0-127.
void SetPartialReserveLimit(ParameterModel& model, int limit);

// Copies the kit defaults of the configuration into DrumValues notes 27-89
// when part 10's program differs from the one they were last copied for.
void KitCheck(ParameterModel& model);

// Names of notes 27-87 for the kit of part 10: " " + the standard name, or
// "*" + the variation name where this kit differs.
void BuildDrumNoteNames(ParameterModel& model);

}  // namespace tavlo::params
