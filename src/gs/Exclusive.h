#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gs/AddressMap.h"

namespace tavlo::gs {

enum class Command : uint8_t { DataRequest = 0x11, DataSet = 0x12 };

// A data set (F0 41 dev model 12 address data checksum F7) or a data request
// (F0 41 dev model 11 address size checksum F7) of one of the module's
// models, read from its bytes.
struct Exclusive {
  enum class Status {
    Valid,
    NotForTheModule,  // another maker's, model's or command's message, or another device's
    Malformed,        // the module's own, but cut short, past seven bits or with a wrong checksum
  };
  Status status = Status::NotForTheModule;
  Command command = Command::DataSet;
  uint8_t device = kDeviceId;
  Model model = Model::Gs;
  Address address = 0;
  std::span<const uint8_t> data;  // a data set's data bytes (inside the message)
  uint32_t size = 0;              // the bytes a request asks for
};

// Reads a whole message. Only device ID `device` and the one all devices
// listen to are the module's.
Exclusive ParseExclusive(std::span<const uint8_t> message, uint8_t device = kDeviceId);

// The bytes of a data set, the checksum over the address and data.
std::vector<uint8_t> DataSet(Model model, Address address, std::span<const uint8_t> data,
                             uint8_t device = kDeviceId);
// The bytes of a data request for `size` bytes from the address.
std::vector<uint8_t> DataRequest(Model model, Address address, uint32_t size,
                                 uint8_t device = kDeviceId);

}  // namespace tavlo::gs
