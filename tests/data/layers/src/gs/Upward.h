#pragma once

#include "gs/AddressMap.h"
#include "host/Machine.h"
