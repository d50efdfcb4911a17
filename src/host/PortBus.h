#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tavlo::host {

// A device model on the I/O port bus.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // True when the device answers at this port.
  virtual bool Decodes(uint16_t port) const = 0;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

// The PC-9801 I/O port bus. A port no device answers reads FFh, so the
// original's not-ready paths happen by themselves.
class PortBus {
 public:
  void Attach(std::shared_ptr<PortDevice> device) { devices_.push_back(std::move(device)); }
  uint8_t In(uint16_t port) {
    for (auto& d : devices_)
      if (d->Decodes(port)) return d->In(port);
    return 0xFF;
  }
  void Out(uint16_t port, uint8_t value) {
    for (auto& d : devices_)
      if (d->Decodes(port)) {
        d->Out(port, value);
        return;
      }
  }

 private:
  std::vector<std::shared_ptr<PortDevice>> devices_;
};

}  // namespace tavlo::host
