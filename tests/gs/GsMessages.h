#pragma once

#include <cstdint>
#include <vector>

#include "gs/Exclusive.h"

namespace tavlo::gs {

// A GS data set (F0 41 dev 42 12 address data checksum F7).
inline std::vector<uint8_t> GsDataSet(uint8_t a1, uint8_t a2, uint8_t a3,
                                      const std::vector<uint8_t>& data,
                                      uint8_t device = kDeviceId) {
  return DataSet(Model::Gs, MakeAddress(a1, a2, a3), data, device);
}

}  // namespace tavlo::gs
