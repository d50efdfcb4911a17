#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gs/AddressMap.h"
#include "gs/Checksum.h"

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

inline constexpr uint8_t kExclusive = 0xF0;
inline constexpr uint8_t kEndOfExclusive = 0xF7;
// F0 41 dev model command, then the address; the checksum and F7 close it.
inline constexpr size_t kHeadBytes = 5;
inline constexpr size_t kAddressBytes = 3;

// How long a data set or request with `body` bytes after the address is.
constexpr size_t ExclusiveSize(size_t body) { return kHeadBytes + kAddressBytes + body + 2; }

// Hands the bytes of a data set (body: the data) or a data request (body:
// the size) to put one by one: F0h, maker, device, model, command, the
// address, the body, the checksum over address and body, F7h. Every builder
// of these messages, as bytes or as text, lays them out here.
template <typename Put>
void PutExclusive(Command command, Model model, Address address, std::span<const uint8_t> body,
                  uint8_t device, Put&& put) {
  put(kExclusive);
  put(kRoland);
  put(device);
  put(static_cast<uint8_t>(model));
  put(static_cast<uint8_t>(command));
  unsigned sum = 0;
  for (const uint8_t byte : AddressBytes(address)) {
    put(byte);
    sum += byte;
  }
  for (const uint8_t byte : body) {
    put(byte);
    sum += byte;
  }
  put(ExclusiveChecksum(sum));
  put(kEndOfExclusive);
}

// The bytes of a data set, the checksum over the address and data.
std::vector<uint8_t> DataSet(Model model, Address address, std::span<const uint8_t> data,
                             uint8_t device = kDeviceId);
// The bytes of a data request for `size` bytes from the address.
std::vector<uint8_t> DataRequest(Model model, Address address, uint32_t size,
                                 uint8_t device = kDeviceId);

}  // namespace tavlo::gs
