// What the file fuzz targets share: the editor's parts with a record of
// every byte that goes out, and the check of what a run left.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "kit/HeadlessEditor.h"
#include "params/ModelSetUp.h"
#include "params/ParameterModel.h"

namespace tavlo::fuzzing {

// The kit's headless editor, its MPU-401 keeping every byte that goes out.
struct Rig : kit::HeadlessEditor {
  // The model at its start-up values, nothing sent yet.
  void Reset() {
    params::InitParameterModel(model, send.Templates());
    model.PartValueTable[midi::Row::PartialReserve][params::kMaximumColumn] = 24;
    mpu.Clear();
  }
  // Every value within its field and every data byte sent below 80h.
  void Check(int partialReserveLimit) const {
    for (int row = 1; row <= midi::Row::Channel; ++row)
      for (int part = 1; part <= params::kParts; ++part) {
        const int value = model.PartValueTable[row][part];
        const int limit = row == midi::Row::PartialReserve ? partialReserveLimit
                          : row == midi::Row::Channel      ? midi::Row::ChannelOff
                                                           : model.PartValueTable[row][18];
        if (value < 0 || value > limit) std::abort();
      }
    for (const auto& note : model.DrumValues)
      for (const uint8_t v : note)
        if (v > 127) std::abort();
    for (size_t k = 0; k <= 10; ++k)
      if (model.SystemValues[k] < 0 || model.SystemValues[k] > 127) std::abort();
    bool exclusive = false;
    for (const uint8_t b : mpu.Bytes()) {
      if (b == 0xF0)
        exclusive = true;
      else if (b == 0xF7)
        exclusive = false;
      else if (exclusive && b >= 0x80)
        std::abort();
    }
  }
};

}  // namespace tavlo::fuzzing
