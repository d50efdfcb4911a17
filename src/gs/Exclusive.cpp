/*
 * Turns the bytes of an exclusive message into its fields and back. Parsing sorts out foreign
 * messages before it looks for damage, and reads address and body last. Building runs the other
 * way: data sets and requests share one helper, which leaves layout and checksum to PutExclusive.
 */
#include "gs/Exclusive.h"

namespace tavlo::gs {
namespace {

constexpr size_t kRequestBytes = kHeadBytes + 2 * kAddressBytes + 2;

bool IsModel(uint8_t byte) {
  return byte == static_cast<uint8_t>(Model::Gs) || byte == static_cast<uint8_t>(Model::Display) ||
         byte == static_cast<uint8_t>(Model::Compatible);
}

// An address or a size: three 7-bit bytes, high first, as addresses are numbered.
uint32_t Number(std::span<const uint8_t> bytes) {
  return MakeAddress(bytes[0], bytes[1], bytes[2]);
}

std::vector<uint8_t> Message(Command command, Model model, Address address,
                             std::span<const uint8_t> body, uint8_t device) {
  std::vector<uint8_t> message;
  message.reserve(ExclusiveSize(body.size()));
  PutExclusive(command, model, address, body, device,
               [&](uint8_t byte) { message.push_back(byte); });
  return message;
}

}  // namespace

// The result's data is a view into message, so those bytes must outlive its use.
Exclusive ParseExclusive(std::span<const uint8_t> message, uint8_t device) {
  Exclusive parsed;
  if (message.size() < kHeadBytes || message[0] != kExclusive || message[1] != kRoland ||
      !IsModel(message[3]))
    return parsed;
  if (message[2] != device && message[2] != kAllDevices) return parsed;
  if (message[4] != static_cast<uint8_t>(Command::DataSet) &&
      message[4] != static_cast<uint8_t>(Command::DataRequest))
    return parsed;
  parsed.command = static_cast<Command>(message[4]);
  parsed.device = message[2];
  parsed.model = static_cast<Model>(message[3]);
  // From here on the message is known to be meant for the module, so an early return reports
  // Malformed, with command, device and model filled in but not the address.
  parsed.status = Exclusive::Status::Malformed;

  const bool request = parsed.command == Command::DataRequest;
  // A data set carries at least one data byte.
  const size_t shortest = request ? kRequestBytes : kHeadBytes + kAddressBytes + 3;
  if (message.size() < shortest || (request && message.size() != kRequestBytes) ||
      message.back() != kEndOfExclusive)
    return parsed;
  const auto body = message.subspan(kHeadBytes, message.size() - kHeadBytes - 1);
  unsigned sum = 0;
  for (const uint8_t byte : body) {
    if (byte > 0x7F) return parsed;
    sum += byte;
  }
  // The sum took in the checksum byte as well, so that is taken off first: 40 00 7F 00 adds up to
  // BFh, which calls for 41h.
  if (ExclusiveChecksum(sum - body.back()) != body.back()) return parsed;

  parsed.address = Number(body);
  const auto rest = body.subspan(kAddressBytes, body.size() - kAddressBytes - 1);
  if (request)
    parsed.size = Number(rest);
  else
    parsed.data = rest;
  parsed.status = Exclusive::Status::Valid;
  return parsed;
}

std::vector<uint8_t> DataSet(Model model, Address address, std::span<const uint8_t> data,
                             uint8_t device) {
  return Message(Command::DataSet, model, address, data, device);
}

// The size travels as three 7-bit bytes like an address, so 128 goes out as 00 01 00; bits above
// the 21st are dropped.
std::vector<uint8_t> DataRequest(Model model, Address address, uint32_t size, uint8_t device) {
  const auto bytes = AddressBytes(size);
  return Message(Command::DataRequest, model, address, bytes, device);
}

}  // namespace tavlo::gs
