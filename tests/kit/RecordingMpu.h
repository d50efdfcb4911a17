#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/Machine.h"
#include "host/devices/Mpu401.h"

namespace tavlo::kit {

// What the interface keeps of the bytes it transmits: all of them, or only
// how many (for runs too long to keep them).
enum class Recording { Bytes, CountOnly };

// The program's own MPU-401 model at the board's ports, attached to a
// machine and already in UART mode (its acknowledgement read), so every data
// byte the send path writes reaches the record.
class RecordingMpu {
 public:
  explicit RecordingMpu(host::Machine& machine, Recording recording = Recording::Bytes);

  const std::vector<uint8_t>& Bytes() const { return record_->bytes; }
  size_t Count() const { return record_->count; }
  void Clear();
  host::devices::Mpu401& Device() { return *device_; }

 private:
  struct Record {
    Recording recording;
    std::vector<uint8_t> bytes;
    size_t count = 0;
  };
  class Sink;

  // Shared with the sink, which the machine's port bus may keep longer.
  std::shared_ptr<Record> record_;
  std::shared_ptr<host::devices::Mpu401> device_;
};

}  // namespace tavlo::kit
