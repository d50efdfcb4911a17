#pragma once

#include "host/Machine.h"
#include "midi/ModelView.h"
#include "params/ParameterModel.h"
