#pragma once

#include <cstdint>

namespace tavlo::host::outputs {

// Where a device model puts every byte it transmits.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Receive(uint8_t byte) = 0;
};

}  // namespace tavlo::host::outputs
