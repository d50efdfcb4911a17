// What the file fuzz targets share: the editor's parts with a capture of
// every byte that goes out.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../bench/EditorRig.h"

namespace tavlo::fuzzing {

// An MPU-401 that takes every byte.
class Capture final : public host::PortDevice {
 public:
  bool Decodes(uint16_t port) const override { return port == 0xE0D0 || port == 0xE0D2; }
  uint8_t In(uint16_t port) override { return port == 0xE0D2 ? 0x80 : 0x00; }
  void Out(uint16_t port, uint8_t value) override {
    if (port == 0xE0D0) bytes.push_back(value);
  }
  std::vector<uint8_t> bytes;
};

// Made before the rig, which attaches it.
struct CaptureHolder {
  std::shared_ptr<Capture> capture = std::make_shared<Capture>();
};

struct Rig : CaptureHolder, bench::EditorRig {
  Rig() : EditorRig(std::make_unique<host::HeadlessFrontend>(), capture) {}
  // The model at its start-up values, nothing sent yet.
  void Reset() {
    params::InitParameterModel(model, send.Templates());
    model.PartValueTable[midi::Row::PartialReserve][params::kMaximumColumn] = 24;
    capture->bytes.clear();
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
    for (const uint8_t b : capture->bytes) {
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
