/*
 * Applies the locks held in the player segment to what the song sends. Each public method first
 * brings a cached copy of the locks up to date, so a lock set or freed while the song plays counts
 * from the next message on. Channel messages get a yes or no, while exclusives may be cut into
 * several data sets around the locked addresses. The locked values can also be built as messages,
 * to be sent again after a reset.
 */
#include "player/LockFilter.h"

#include "gs/Exclusive.h"

namespace tavlo::player {
namespace {

namespace Locks = host::PlayerProtocol::Locks;

}  // namespace

void LockFilter::Look() {
  // The sequence is read before the entries, so if it moves on in between, the next call sees a
  // different number and reads them again.
  const uint32_t sequence = locks_.Sequence();
  if (sequence == sequence_) return;
  sequence_ = sequence;
  entries_ = locks_.Entries();
  anyAddress_ = false;
  for (const host::PlayerLock& lock : entries_) anyAddress_ |= lock.kind == Locks::kAddress;
}

bool LockFilter::Passes(int port, std::span<const uint8_t> message) {
  Look();
  if (entries_.empty() || message.size() < 2) return true;
  const uint8_t kind = message[0] & 0xF0;
  int number = -1;
  // Only control changes and program changes can be locked here; notes, pitch bend and the rest
  // leave number at -1 and pass. kProgram takes the controller number's place for a program
  // change.
  if (kind == 0xB0 && message.size() >= 3) number = message[1];
  if (kind == 0xC0) number = host::PlayerLock::kProgram;
  if (number < 0) return true;
  for (const host::PlayerLock& lock : entries_)
    if (lock.kind == Locks::kController && lock.port == port &&
        lock.bytes[0] == (message[0] & 0x0F) && lock.bytes[1] == number)
      return false;
  return true;
}

std::vector<Message> LockFilter::Exclusive(int port, std::span<const uint8_t> message) {
  Look();
  const Message whole(message.begin(), message.end());
  // Without an address lock there is nothing to cut, so the parsing is spared.
  if (!anyAddress_) return {whole};
  const gs::Exclusive parsed = gs::ParseExclusive(message);
  if (parsed.status != gs::Exclusive::Status::Valid || parsed.command != gs::Command::DataSet)
    return {whole};
  const auto locked = [&](gs::Address address) {
    const auto bytes = gs::AddressBytes(address);
    for (const host::PlayerLock& lock : entries_)
      if (lock.kind == Locks::kAddress && lock.port == port && lock.bytes[0] == bytes[0] &&
          lock.bytes[1] == bytes[1] && lock.bytes[2] == bytes[2])
        return true;
    return false;
  };
  std::vector<Message> out;
  std::vector<uint8_t> run;
  gs::Address runStart = 0;
  bool dropped = false;
  // Ends the current run as a data set for the same model and device as the original; an empty
  // run, as between two locked neighbours, sends nothing.
  const auto flush = [&] {
    if (!run.empty()) out.push_back(gs::DataSet(parsed.model, runStart, run, parsed.device));
    run.clear();
  };
  for (size_t i = 0; i < parsed.data.size(); ++i) {
    const gs::Address address = parsed.address + static_cast<gs::Address>(i);
    // With four values and the third locked, the first two go out as one data set at the original
    // address and the fourth as another at that address plus 3. If all are locked, the result is
    // empty.
    if (locked(address)) {
      dropped = true;
      flush();
      continue;
    }
    if (run.empty()) runStart = address;
    run.push_back(parsed.data[i]);
  }
  // An exclusive that touches no locked address goes out byte for byte, not rebuilt.
  if (!dropped) return {whole};
  flush();
  return out;
}

std::vector<Message> LockFilter::Held(int port) {
  Look();
  // Kept apart so that the data sets come first whatever the order of the entries.
  std::vector<Message> dataSets, channel;
  for (const host::PlayerLock& lock : entries_) {
    if (lock.port != port) continue;
    if (lock.kind == Locks::kAddress) {
      const uint8_t data[] = {lock.value};
      dataSets.push_back(gs::DataSet(
          gs::Model::Gs, gs::MakeAddress(lock.bytes[0], lock.bytes[1], lock.bytes[2]), data));
    } else if (lock.bytes[1] == host::PlayerLock::kProgram) {
      channel.push_back({static_cast<uint8_t>(0xC0 | (lock.bytes[0] & 0x0F)), lock.value});
    } else {
      // A lock on controller 7 of channel index 2 with the value 90 becomes B2 07 5A.
      channel.push_back({static_cast<uint8_t>(0xB0 | (lock.bytes[0] & 0x0F)),
                         static_cast<uint8_t>(lock.bytes[1] & 0x7F), lock.value});
    }
  }
  dataSets.insert(dataSets.end(), channel.begin(), channel.end());
  return dataSets;
}

}  // namespace tavlo::player
