#pragma once

// The built-in synthesizer keeps the module's memory of the gs layer under
// its old names.
#include "gs/GsMemory.h"

namespace tavlo::host::outputs {

using GsState = gs::GsMemory;
using gs::GsBlockOfPart;
using gs::GsDestination;
using gs::GsDrum;
using gs::GsPart;
using gs::GsPartOfBlock;
using gs::GsSource;
using gs::GsSystem;
using gs::GsUpdate;

}  // namespace tavlo::host::outputs
