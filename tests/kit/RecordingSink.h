#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/PortBus.h"
#include "host/outputs/ByteSink.h"

namespace tavlo::kit {

// Keeps what a device model transmits in a vector the test owns.
class RecordingSink final : public host::outputs::ByteSink {
 public:
  explicit RecordingSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void Receive(uint8_t byte) override { bytes_.push_back(byte); }

  static std::unique_ptr<host::outputs::ByteSink> Into(std::vector<uint8_t>& bytes) {
    return std::make_unique<RecordingSink>(bytes);
  }

 private:
  std::vector<uint8_t>& bytes_;
};

// Counts the accesses to the ports it decodes and hands them on to the
// device it watches (or answers FFh, as an empty port does).
class PortSpy final : public host::PortDevice {
 public:
  explicit PortSpy(std::shared_ptr<host::PortDevice> watched = nullptr)
      : watched_(std::move(watched)) {}

  bool Decodes(uint16_t port) const override { return !watched_ || watched_->Decodes(port); }
  uint8_t In(uint16_t port) override {
    ++reads[port];
    return watched_ ? watched_->In(port) : 0xFF;
  }
  void Out(uint16_t port, uint8_t value) override {
    ++writes[port];
    if (watched_) watched_->Out(port, value);
  }
  int Accesses() const {
    int total = 0;
    for (const auto& [port, count] : reads) total += count;
    for (const auto& [port, count] : writes) total += count;
    return total;
  }

  std::map<uint16_t, int> reads, writes;

 private:
  std::shared_ptr<host::PortDevice> watched_;
};

}  // namespace tavlo::kit
