/*
 * Keeps a module's parameters in one flat byte array, laid out by the blocks of the address map,
 * and lets MIDI messages change and query it. Apply sorts a message into a reset, a program change
 * or a data set; ApplyDataSet checks all of a data set before writing, then has FollowMacros fill
 * in dependent values. What changed comes back as a GsUpdate. Answer goes the other way and packs
 * stored values into data sets. The drum nibble area has no bytes here, so access through it is
 * converted to the drum map's own bytes.
 */
#include "gs/GsMemory.h"

#include <algorithm>
#include <optional>

#include "gs/Exclusive.h"
#include "gs/MacroFollowUps.h"

namespace tavlo::gs {
namespace {

constexpr uint8_t kNibble = 0x0F;
// A drum map's page 1 (its first note page) in the nibble form's terms: the
// nibble offset o stands for byte kFirstNotePage + o / 2 of the map.
constexpr Address kFirstNotePage = 128;

// A multi-byte value's bytes are its nibbles, high first.
uint8_t ByteOfValue(int value, int size, int byte) {
  // A one-byte value is stored as it is. With size 4, 0400h becomes 00 04 00 00: byte 1 is shifted
  // down by 4 * (4 - 1 - 1) = 8 bits.
  if (size == 1) return static_cast<uint8_t>(value);
  return static_cast<uint8_t>(value >> (4 * (size - 1 - byte)) & kNibble);
}

// The end of the last field of a block, from its start.
Address BlockExtent(const Block& block) {
  // Relies on the fields being in address order. Gaps between fields count as part of the extent,
  // so an offset below it need not belong to a field.
  const Field& last = block.fields.back();
  return last.Offset() + static_cast<Address>(last.Bytes());
}

// The result of FindBlock is not checked, so map must be one the address map holds, 0 or 1.
const Block& DrumBlock(int map) { return *FindBlock(Model::Gs, address::Drum(map, 0, 0)); }

GsUpdate::Kind KindOf(Area area) {
  switch (area) {
    case Area::System:
      return GsUpdate::Kind::System;
    case Area::Part:
      return GsUpdate::Kind::Part;
    case Area::Assign:
      return GsUpdate::Kind::Assign;
    case Area::Drum:
    case Area::DrumNibbles:
      return GsUpdate::Kind::Drum;
    case Area::Display:
      return GsUpdate::Kind::Display;
    case Area::Compatible:
      return GsUpdate::Kind::Compatible;
  }
  return GsUpdate::Kind::None;
}

}  // namespace

// Looks at the first note of map 0 only, so the answer stands for the whole parameter.
uint8_t GsMemory::DrumDefault(GsDrum parameter) {
  const auto location = LocateIn(DrumBlock(0), address::Drum(0, static_cast<int>(parameter), 0));
  return static_cast<uint8_t>(DefaultOf(*location->block, *location->field, 0));
}

uint8_t GsMemory::AssignDefault(GsSource source, GsDestination destination) {
  const auto location = Locate(
      Model::Gs, address::Assign(0, static_cast<int>(source), static_cast<int>(destination)));
  return static_cast<uint8_t>(DefaultOf(*location->block, *location->field, 0));
}

// Each source takes 16 bytes of the part's 128, the same spacing as in the third address byte. The
// arguments are not range-checked.
uint8_t GsMemory::Assign(int part, GsSource source, GsDestination destination) const {
  return bytes_[static_cast<size_t>(storage::kAssign + part * storage::kBlock +
                                    16 * static_cast<int>(source) + static_cast<int>(destination))];
}

uint8_t GsMemory::Drum(int map, GsDrum parameter, int note) const {
  return bytes_[static_cast<size_t>(storage::kDrumMaps + map * storage::kDrumMap +
                                    static_cast<int>(parameter) * storage::kBlock + note)];
}

void GsMemory::ResetBlock(const Block& block) {
  // A view has no storage of its own; its values are reset with the block it mirrors.
  if (block.storage < 0) return;
  for (const Field& field : block.fields)
    for (int value = 0; value < field.count; ++value) {
      const int defaultValue = DefaultOf(block, field, value);
      const size_t first = static_cast<size_t>(block.storage) + field.Offset() +
                           static_cast<size_t>(value * field.size);
      for (int byte = 0; byte < field.size; ++byte)
        bytes_[first + static_cast<size_t>(byte)] = ByteOfValue(defaultValue, field.size, byte);
    }
}

void GsMemory::Reset() {
  // Bytes that no field covers are left at 0, so two modules after a reset compare equal there.
  bytes_.fill(0);
  for (const Block& block : Blocks()) ResetBlock(block);
}

void GsMemory::ResetDrumMap(int map) {
  const Block& block = DrumBlock(map);
  // Clears all nine pages of the map first, because ResetBlock writes only where a field lies.
  std::fill_n(bytes_.begin() + block.storage, storage::kDrumMap, 0);
  ResetBlock(block);
}

// Gives -1 where no field lies. Write-only fields are read like the others; it is Answer that
// holds them back.
int GsMemory::Read(Model model, Address address) const {
  const auto location = Locate(model, address);
  if (!location) return -1;
  const Block& block = *location->block;
  if (block.area == Area::DrumNibbles) {
    const Address nibble = address - block.start;
    const Block& map = DrumBlock(block.index);
    // Two nibbles share a byte: nibble offset 131 is the low half of byte 128 + 65 = 193, which is
    // note 65 on page 1.
    const uint8_t byte = bytes_[static_cast<size_t>(map.storage) + kFirstNotePage + nibble / 2];
    return nibble % 2 == 0 ? byte >> 4 : byte & kNibble;
  }
  return bytes_[static_cast<size_t>(block.storage) + (address - block.start)];
}

// Copies raw bytes by storage offset and cuts off what would run past the end. Neither value
// ranges nor macros are looked at, so a stored image comes back exactly as given.
void GsMemory::Load(size_t offset, std::span<const uint8_t> bytes) {
  if (offset >= bytes_.size()) return;
  const size_t count = std::min(bytes.size(), bytes_.size() - offset);
  std::copy_n(bytes.begin(), count, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The way back from StorageOf, but stricter: an offset in a gap between fields gives nothing,
// while StorageOf still returns a number for such an address.
std::optional<GsMemory::Place> GsMemory::PlaceOf(size_t offset) {
  for (const Block& block : Blocks()) {
    if (block.storage < 0 || offset < static_cast<size_t>(block.storage)) continue;
    const Address inside = static_cast<Address>(offset - static_cast<size_t>(block.storage));
    if (inside >= BlockExtent(block)) continue;
    const Address address = block.start + inside;
    if (!LocateIn(block, address)) return std::nullopt;
    return Place{block.model, address};
  }
  return std::nullopt;
}

int GsMemory::StorageOf(Model model, Address address) {
  const Block* block = FindBlock(model, address);
  if (block == nullptr || block->storage < 0) return -1;
  return block->storage + static_cast<int>(address - block->start);
}

GsUpdate GsMemory::Apply(std::span<const uint8_t> message) {
  if (message.empty()) return {};
  const uint8_t status = message[0];
  if (status == 0xF0) {
    // GM system on brings a GS module back to its defaults, too.
    const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    if (message.size() == 6 && message[1] == 0x7E &&
        std::equal(message.begin() + 3, message.end(), gmOn + 3)) {
      Reset();
      return GsUpdate(GsUpdate::Kind::Reset);
    }
    const Exclusive parsed = ParseExclusive(message, device_);
    if (parsed.status == Exclusive::Status::Malformed) return GsUpdate(GsUpdate::Kind::Rejected);
    // A data request changes nothing here; Answer deals with it.
    if (parsed.status != Exclusive::Status::Valid || parsed.command != Command::DataSet) return {};
    return ApplyDataSet(parsed.model, parsed.address, parsed.data);
  }
  if ((status & 0xF0) != 0xC0 || message.size() < 2) return {};
  GsUpdate update(GsUpdate::Kind::Program);
  // Several parts can listen to one channel, so the loop goes through all of them and adds each
  // change to the same update.
  for (int part = 0; part < kParts; ++part) {
    if (!Receives(part, status & 0x0F)) continue;
    bytes_[PartByte(part, static_cast<uint8_t>(GsPart::Program))] = message[1];
    update.Add({Model::Gs, address::PartValue(part, static_cast<uint8_t>(GsPart::Program)), 1});
    const int map = DrumMap(part);
    if (map < 0) continue;
    // A program change on a part that plays a drum map discards the edits made to that map, so the
    // whole map is reported as changed.
    ResetDrumMap(map);
    update.Add({Model::Gs, DrumBlock(map).start, storage::kDrumMap});
  }
  return update;
}

GsUpdate GsMemory::ApplyDataSet(Model model, Address start, std::span<const uint8_t> data) {
  const auto rejected = [] { return GsUpdate(GsUpdate::Kind::Rejected); };
  const Block* block = FindBlock(model, start);
  if (block == nullptr || data.empty()) return rejected();
  // One message writes one block.
  if (data.size() > 1 && FindBlock(model, start + static_cast<Address>(data.size()) - 1) != block)
    return rejected();

  // The nibble form writes what the one-byte form of the same values does.
  std::vector<uint8_t> joined;
  if (block->area == Area::DrumNibbles) {
    const Address nibble = start - block->start;
    // A stored byte needs both its nibbles, so the run has to start on a high one and hold an even
    // number.
    if (nibble % 2 != 0 || data.size() % 2 != 0) return rejected();
    for (size_t i = 0; i < data.size(); i += 2) {
      if (data[i] > kNibble || data[i + 1] > kNibble) return rejected();
      joined.push_back(static_cast<uint8_t>(data[i] << 4 | data[i + 1]));
    }
    // From here the message is treated as one to the byte form, so the range checks, the write and
    // the reported address all use the drum map's block. Nibbles 06 04 at offset 0 become 64h at
    // byte 128.
    block = &DrumBlock(block->index);
    start = block->start + kFirstNotePage + nibble / 2;
    data = joined;
  }

  // Checks every value before anything is written, so a rejected message leaves the memory as it
  // was.
  for (size_t i = 0; i < data.size();) {
    const auto location = LocateIn(*block, start + static_cast<Address>(i));
    // Refuses an address without a field, and a start in the middle of a multi-byte value.
    if (!location || location->byte != 0) return rejected();
    const Field& field = *location->field;
    if (i + field.size > data.size()) return rejected();
    int value = data[i];
    if (field.size > 1) {
      value = 0;
      for (size_t b = i; b < i + field.size; ++b) {
        if (data[b] > kNibble) return rejected();
        // Joins the nibbles high first, so 00 04 00 00 gives 0400h, which is what the field's
        // range applies to.
        value = value << 4 | data[b];
      }
    }
    if (value < field.minimum || value > field.maximum) return rejected();
    i += field.size;
  }

  const Address last = start + static_cast<Address>(data.size()) - 1;
  // A run that touches the mode set resets everything, and the other values in the same message
  // are not stored.
  if (block->area == Area::System && start <= address::kModeSet && last >= address::kModeSet) {
    Reset();
    return GsUpdate(GsUpdate::Kind::Reset);
  }
  const Address offset = start - block->start;
  std::copy(data.begin(), data.end(), bytes_.begin() + block->storage + offset);

  GsUpdate update(KindOf(block->area), block->index, static_cast<int>(offset),
                  static_cast<int>(data.size()));
  if (block->area == Area::System)
    update.first = static_cast<int>((offset >> 7) << 8 | (offset & 0x7F));
  else if (block->area == Area::Assign)
    update.first = AddressBytes(start)[2];
  update.Add({model, start, update.count});
  // Must come after the copy, since FollowMacros reads the new macro number from memory.
  if (block->area == Area::System) FollowMacros(start, last, update);
  return update;
}

void GsMemory::FollowMacros(Address first, Address last, GsUpdate& update) {
  // The module takes a message byte by byte: a value that follows the macro
  // in the same message overrides what the macro brought.
  const auto set = [&](GsSystem parameter, int value) {
    const Address offset = OffsetOf(static_cast<uint16_t>(parameter));
    // With a message covering 40 01 30 and 40 01 31, the value at 31 stays as sent and only the
    // later ones are set by the macro.
    if (MakeAddress(0x40, 0, 0) + offset <= last) return;
    bytes_[storage::kSystem + offset] = static_cast<uint8_t>(value);
  };
  // A macro sets the values that belong to it, as the module does.
  if (first <= address::kReverbMacro && last >= address::kReverbMacro) {
    // Used as a table index without a check; the range check in ApplyDataSet has already limited
    // it.
    const int m = System(GsSystem::ReverbMacro);
    set(GsSystem::ReverbCharacter, m);
    set(GsSystem::ReverbPreLpf, kReverbMacroFollowUps[m].preLpf);
    set(GsSystem::ReverbLevel, kMacroLevel);
    set(GsSystem::ReverbTime, kReverbMacroFollowUps[m].time);
    set(GsSystem::ReverbDelayFeedback, kReverbMacroFollowUps[m].delayFeedback);
    // Reports the macro and its five followers as one run, including those the message itself
    // supplied.
    update.Add({Model::Gs, address::kReverbMacro, 6});
  }
  if (first <= address::kChorusMacro && last >= address::kChorusMacro) {
    const int m = System(GsSystem::ChorusMacro);
    set(GsSystem::ChorusPreLpf, 0);
    set(GsSystem::ChorusLevel, kMacroLevel);
    set(GsSystem::ChorusFeedback, kChorusMacroFollowUps[m].feedback);
    set(GsSystem::ChorusDelay, kChorusMacroFollowUps[m].delay);
    set(GsSystem::ChorusRate, kChorusMacroFollowUps[m].rate);
    set(GsSystem::ChorusDepth, kChorusMacroFollowUps[m].depth);
    update.Add({Model::Gs, address::kChorusMacro, 7});
  }
}

std::vector<std::vector<uint8_t>> GsMemory::Answer(std::span<const uint8_t> request) const {
  const Exclusive parsed = ParseExclusive(request, device_);
  if (parsed.status != Exclusive::Status::Valid || parsed.command != Command::DataRequest)
    return {};
  return Answer(parsed.model, parsed.address, parsed.size);
}

std::vector<std::vector<uint8_t>> GsMemory::Answer(Model model, Address address,
                                                   uint32_t size) const {
  std::vector<std::vector<uint8_t>> answers;
  // The end is exclusive, so a size of 0 yields no answers.
  const Address end = address + size;
  std::vector<uint8_t> data;
  Address packetStart = 0;
  const auto flush = [&] {
    if (!data.empty()) answers.push_back(DataSet(model, packetStart, data, device_));
    data.clear();
  };
  // Goes through views as well, so a request to the drum nibble area is answered in nibbles by way
  // of Read.
  for (const Block& block : Blocks()) {
    if (block.model != model || block.start >= end || block.start + BlockExtent(block) <= address)
      continue;
    for (const Field& field : block.fields)
      for (int value = 0; value < field.count && field.access == Access::ReadWrite; ++value) {
        const Address first =
            block.start + field.Offset() + static_cast<Address>(value * field.size);
        // Values go out whole or not at all: one that the requested range cuts through is left
        // out.
        if (first < address || first + field.size > end) continue;
        // A data set carries one start address, so a gap, such as a skipped write-only field,
        // begins a new packet, as does a value that would pass kPacketBytes.
        if (!data.empty() && (first != packetStart + data.size() ||
                              data.size() + field.size > static_cast<size_t>(kPacketBytes)))
          flush();
        if (data.empty()) packetStart = first;
        for (int byte = 0; byte < field.size; ++byte)
          data.push_back(static_cast<uint8_t>(Read(model, first + static_cast<Address>(byte))));
      }
    flush();  // a packet stays in its block
  }
  return answers;
}

}  // namespace tavlo::gs
