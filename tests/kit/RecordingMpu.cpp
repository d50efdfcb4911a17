/*
 * Attaches an MPU-401 whose transmitted bytes end in a record shared by the sink and the
 * RecordingMpu, then switches it to UART mode through the machine's ports.
 */
#include "kit/RecordingMpu.h"

#include <utility>

#include "host/Pc98Ports.h"
#include "host/outputs/ByteSink.h"

namespace tavlo::kit {

class RecordingMpu::Sink final : public host::outputs::ByteSink {
 public:
  explicit Sink(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  void Receive(uint8_t byte) override {
    ++record_->count;
    // The count rises in both modes; only Bytes mode stores the byte.
    if (record_->recording == Recording::Bytes) record_->bytes.push_back(byte);
  }

 private:
  std::shared_ptr<Record> record_;
};

RecordingMpu::RecordingMpu(host::Machine& machine, Recording recording)
    : record_(std::make_shared<Record>(Record{recording, {}, 0})),
      device_(std::make_shared<host::devices::Mpu401>(
          host::ports::kMpuData, host::ports::kMpuStatus, std::make_unique<Sink>(record_))) {
  machine.Ports().Attach(device_);
  // The device must be attached first, since the command travels over the port bus.
  machine.Ports().Out(host::ports::kMpuStatus, host::ports::kMpuEnterUart);
  machine.Ports().In(host::ports::kMpuData);  // the acknowledgement
}

void RecordingMpu::Clear() {
  record_->bytes.clear();
  record_->count = 0;
}

}  // namespace tavlo::kit
