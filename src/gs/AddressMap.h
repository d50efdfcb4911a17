#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavlo::gs {

// The models whose exclusive messages the module takes: the GS sound module
// itself, its dot display, and its compatible parts (addressed as the older
// model they stand in for).
enum class Model : uint8_t { Compatible = 0x16, Gs = 0x42, Display = 0x45 };

inline constexpr uint8_t kRoland = 0x41;
inline constexpr uint8_t kDeviceId = 0x10;    // the module's own device ID
inline constexpr uint8_t kAllDevices = 0x7F;  // every device listens to it
inline constexpr int kParts = 16;
inline constexpr int kDrumMaps = 2;

// An address: its three 7-bit bytes read as one number, so that the address
// after 40 00 7F is 40 01 00 and a run of bytes is a plain range.
using Address = uint32_t;
constexpr Address MakeAddress(int a1, int a2, int a3) {
  return static_cast<Address>((a1 & 0x7F) << 14 | (a2 & 0x7F) << 7 | (a3 & 0x7F));
}
constexpr std::array<uint8_t, 3> AddressBytes(Address address) {
  return {static_cast<uint8_t>(address >> 14 & 0x7F), static_cast<uint8_t>(address >> 7 & 0x7F),
          static_cast<uint8_t>(address & 0x7F)};
}

// Part 0-15 as the module numbers its address blocks: block 0 is part 10,
// blocks 1-9 parts 1-9, blocks A-F parts 11-16 (all 0-based here).
constexpr int GsPartOfBlock(int block) { return block == 0 ? 9 : block <= 9 ? block - 1 : block; }
constexpr int GsBlockOfPart(int part) { return part == 9 ? 0 : part < 9 ? part + 1 : part; }

// The areas of the module's memory. DrumNibbles is the drum maps again, each
// value as two nibbles (49 m k n: page k holds half of parameter k / 2 + 1),
// as a bulk of the drum setup sends them; it holds nothing of its own.
enum class Area : uint8_t { System, Part, Assign, Drum, DrumNibbles, Display, Compatible };

// Where a field's default comes from when it is not one value for all.
enum class DefaultRule : uint8_t {
  Fixed,
  PartChannel,   // the part's own channel
  RhythmPart,    // 1 on part 10, else 0
  MelodicPart,   // 0 on part 10, else 1
  VoiceReserve,  // the GS reset's reserve of the part
};

// A write-only field takes data sets but is never answered (the mode set
// resets the module).
enum class Access : uint8_t { ReadWrite, WriteOnly };

// How the values of a run are told apart in their names.
enum class RunNames : uint8_t { Number, Note, PitchClass, BlockPart };

// The second and third address bytes as one number (0x0130: one second
// byte on, third byte 30h), as the offset they make from a block's start.
constexpr Address OffsetOf(uint16_t bytes) {
  return static_cast<Address>((bytes >> 8) << 7 | (bytes & 0x7F));
}

// One parameter, or a run of parameters alike, of a block.
struct Field {
  // The second and third address bytes from the block's start: 0x0130 is
  // one second byte on, third byte 30h.
  uint16_t at;
  uint8_t count;  // values in the run, one after the other
  // Bytes of one value. A value of more bytes is written as nibbles, high
  // first, and only whole; its range is the joined value's.
  uint8_t size;
  uint16_t minimum, maximum, defaultValue;
  std::string_view name;
  DefaultRule rule = DefaultRule::Fixed;
  RunNames runNames = RunNames::Number;
  uint8_t runBase = 1;  // the number of the run's first value in its name
  Access access = Access::ReadWrite;

  constexpr Address Offset() const { return OffsetOf(at); }
  constexpr int Bytes() const { return count * size; }
};

// One block of addresses: the system, a part, a part's controller
// assignment of one source, a drum map, the display, the compatible parts.
struct Block {
  Area area;
  Model model;
  int index;                      // part 0-15 (Part, Assign), drum map 0-1, else 0
  int source;                     // Assign: the controller source 0-5
  Address start;                  // the address of the block's offset 0
  int storage;                    // the block's first byte in a module's memory; -1 for a view
  std::span<const Field> fields;  // in address order
};

// Every block of the map, in the order of their models and addresses.
std::span<const Block> Blocks();
// The block an address lies in, or nullptr.
const Block* FindBlock(Model model, Address address);

// One byte of the map: its block, field, which value of the field's run and
// which byte of the value.
struct Location {
  const Block* block = nullptr;
  const Field* field = nullptr;
  int value = 0;
  int byte = 0;
  Address ValueAddress() const;
};
std::optional<Location> Locate(Model model, Address address);
std::optional<Location> LocateIn(const Block& block, Address address);

// The value a GS reset gives a field's value in a block.
int DefaultOf(const Block& block, const Field& field, int value);
// The name of a value: "Part 3 Vibrato Rate", "Drum Map 1 Level 36".
std::string NameOf(const Location& location);

// Where the blocks lie in a module's memory (Block::storage): 128 bytes for
// a part's values, its controller assignment and each page of a drum map.
namespace storage {
inline constexpr int kSystem = 0;
inline constexpr int kBlock = 128;
inline constexpr int kDrumMap = 9 * kBlock;
inline constexpr int kParts = kSystem + 192;
inline constexpr int kAssign = kParts + gs::kParts * kBlock;
inline constexpr int kDrumMaps = kAssign + gs::kParts * kBlock;
inline constexpr int kDisplay = kDrumMaps + gs::kDrumMaps * kDrumMap;
inline constexpr int kCompatible = kDisplay + 64;
inline constexpr int kBytes = kCompatible + 32;
}  // namespace storage

// Addresses the program uses by name.
namespace address {
inline constexpr Address kMasterVolume = MakeAddress(0x40, 0x00, 0x04);
inline constexpr Address kModeSet = MakeAddress(0x40, 0x00, 0x7F);
inline constexpr Address kVoiceReserve = MakeAddress(0x40, 0x01, 0x10);
inline constexpr Address kReverbMacro = MakeAddress(0x40, 0x01, 0x30);
inline constexpr Address kChorusMacro = MakeAddress(0x40, 0x01, 0x38);
inline constexpr Address kDisplayPattern = MakeAddress(0x10, 0x01, 0x00);  // of Model::Display
// The channel of compatible part 2-9 (Model::Compatible).
constexpr Address CompatiblePart(int part) { return MakeAddress(0x10, 0x00, part + 11); }
// A value of a part 0-15 by its last address byte (40 1b xx).
constexpr Address PartValue(int part, int offset) {
  return MakeAddress(0x40, 0x10 | GsBlockOfPart(part), offset);
}
// The depth of controller source 0-5 on destination 0-10 of a part (40 2b xx).
constexpr Address Assign(int part, int source, int destination) {
  return MakeAddress(0x40, 0x20 | GsBlockOfPart(part), 16 * source + destination);
}
// A value of drum map 0-1, parameter page 1-8, note 0-127 (41 mp nn).
constexpr Address Drum(int map, int page, int note) {
  return MakeAddress(0x41, map << 4 | page, note);
}
}  // namespace address

}  // namespace tavlo::gs
