#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gs/AddressMap.h"

namespace tavlo::gs {

// Addresses 40 00 xx and 40 01 xx, by their last two bytes.
enum class GsSystem : uint16_t {
  MasterVolume = 0x0004,
  ReverbMacro = 0x0130,
  ReverbCharacter = 0x0131,
  ReverbPreLpf = 0x0132,
  ReverbLevel = 0x0133,
  ReverbTime = 0x0134,
  ReverbDelayFeedback = 0x0135,
  ChorusMacro = 0x0138,
  ChorusPreLpf = 0x0139,
  ChorusLevel = 0x013A,
  ChorusFeedback = 0x013B,
  ChorusDelay = 0x013C,
  ChorusRate = 0x013D,
  ChorusDepth = 0x013E,
};

// Addresses 40 1b xx of a part, by their last byte.
enum class GsPart : uint8_t {
  ToneBank = 0x00,
  Program = 0x01,
  ReceiveChannel = 0x02,
  ReceiveNote = 0x08,
  Rhythm = 0x15,
  Level = 0x19,
  VelocityDepth = 0x1A,
  VelocityOffset = 0x1B,
  Pan = 0x1C,
  Cc1Controller = 0x1F,  // the control change that is source CC1
  Cc2Controller = 0x20,
  ChorusSend = 0x21,
  ReverbSend = 0x22,
  VibratoRate = 0x30,
  VibratoDepth = 0x31,
  Cutoff = 0x32,
  Resonance = 0x33,
  Attack = 0x34,
  Decay = 0x35,
  Release = 0x36,
  VibratoDelay = 0x37,
  ScaleTuning = 0x40,  // C; the eleven notes above it follow
};

// Addresses 41 mp nn of drum map m + 1, by p.
enum class GsDrum : uint8_t { Pitch = 1, Level = 2, Group = 3, Pan = 4, Reverb = 5, Chorus = 6 };

// The controller assignment of a part (40 2b xx): six sources, each with
// eleven destinations at 16 x source + destination.
enum class GsSource : uint8_t { Modulation, PitchBend, ChannelPressure, KeyPressure, Cc1, Cc2 };
enum class GsDestination : uint8_t {
  Pitch,
  Cutoff,
  Amplitude,
  Lfo1Rate,
  Lfo1Pitch,
  Lfo1Filter,
  Lfo1Amplitude,
  Lfo2Rate,
  Lfo2Pitch,
  Lfo2Filter,
  Lfo2Amplitude,
};

// A run of addresses of one model.
struct AddressRange {
  Model model;
  Address first;
  int count;
  bool Contains(Address address) const {
    return address >= first && address < first + static_cast<Address>(count);
  }
};

// What one message changed. kind, index, first and count sum it up: the
// area and, for parts and drum maps, which one, with the first address byte
// (two bytes for System, page x 128 + note for Drum) and the count of bytes
// written. Ranges() lists every address written, the values a macro or a new
// drum kit brings with it included (ranges may overlap). A reset changes
// everything and lists no range.
struct GsUpdate {
  enum class Kind {
    None,
    Rejected,
    Reset,
    System,
    Part,
    Assign,
    Drum,
    Program,
    Display,
    Compatible
  };
  GsUpdate() = default;
  explicit GsUpdate(Kind kind, int index = 0, int first = 0, int count = 0)
      : kind(kind), index(index), first(first), count(count) {}
  // A copy takes the ranges listed, not the whole room for them.
  GsUpdate(const GsUpdate& other) { *this = other; }
  GsUpdate& operator=(const GsUpdate& other) {
    kind = other.kind;
    index = other.index;
    first = other.first;
    count = other.count;
    rangeCount_ = other.rangeCount_;
    std::copy_n(other.ranges_.begin(), rangeCount_, ranges_.begin());
    return *this;
  }

  Kind kind = Kind::None;
  int index = 0;  // part 0-15, or drum map 0-1
  int first = 0;
  int count = 0;

  // Sixteen parts taking one program change, and both drum maps.
  static constexpr int kMaxRanges = kParts + kDrumMaps;
  std::span<const AddressRange> Ranges() const {
    return std::span(ranges_).first(static_cast<size_t>(rangeCount_));
  }
  void Add(AddressRange range) {
    if (rangeCount_ < kMaxRanges) ranges_[static_cast<size_t>(rangeCount_++)] = range;
  }
  // The message was taken: it changed something or named something the
  // module has.
  bool Taken() const { return kind != Kind::None && kind != Kind::Rejected; }

 private:
  std::array<AddressRange, kMaxRanges> ranges_;  // the first rangeCount_ are set
  int rangeCount_ = 0;
};

// The memory of a GS sound module as its messages set it: system, the
// sixteen parts with their controller assignment, two drum maps, the display
// pattern and the compatible parts' channels. A message is taken whole or
// not at all: an address the module does not have, a value out of its
// range, a multi-byte value written in part, a message across two blocks or
// a wrong checksum changes nothing.
class GsMemory {
 public:
  static constexpr int kParts = gs::kParts;
  static constexpr int kDrumMaps = gs::kDrumMaps;
  static constexpr uint8_t kReceiveOff = 16;
  // The most data bytes one answer to a request carries.
  static constexpr int kPacketBytes = 128;

  explicit GsMemory(uint8_t device = kDeviceId) : device_(device) { Reset(); }
  // The GS reset's defaults.
  void Reset();
  // Takes one whole message. Channel messages only matter for the program
  // of the parts receiving them (a new drum kit brings its map back to the
  // defaults).
  GsUpdate Apply(std::span<const uint8_t> message);
  // The data sets a module sends for a data request: every value wholly
  // inside the requested range, in packets of at most kPacketBytes data
  // bytes that each stay in one block. Nothing for a message that is no
  // valid request for this device or asks for nothing the module has.
  std::vector<std::vector<uint8_t>> Answer(std::span<const uint8_t> request) const;
  std::vector<std::vector<uint8_t>> Answer(Model model, Address address, uint32_t size) const;

  // One byte of the memory, or -1 where the module has none.
  int Read(Model model, Address address) const;

  uint8_t System(GsSystem parameter) const {
    return bytes_[storage::kSystem + OffsetOf(static_cast<uint16_t>(parameter))];
  }
  uint8_t Part(int part, GsPart parameter) const {
    return bytes_[PartByte(part, static_cast<uint8_t>(parameter))];
  }
  uint8_t ScaleTuning(int part, int note) const {
    return bytes_[PartByte(part, static_cast<uint8_t>(GsPart::ScaleTuning) + note)];
  }
  uint8_t Assign(int part, GsSource source, GsDestination destination) const;
  uint8_t Drum(int map, GsDrum parameter, int note) const;
  // The drum map (0 or 1) a part plays from, or -1 for a melodic part.
  int DrumMap(int part) const { return Part(part, GsPart::Rhythm) - 1; }
  bool Receives(int part, int channel) const {
    return Part(part, GsPart::ReceiveChannel) == channel;
  }
  bool operator==(const GsMemory&) const = default;

  // The memory in its storage order (Block::storage), as a player
  // publishes it, and a run of it taken back from there.
  std::span<const uint8_t> Bytes() const { return bytes_; }
  void Load(size_t offset, std::span<const uint8_t> bytes);
  // Where a byte of the storage lies: model and address, for every byte a
  // block of the map holds; nullopt for the gaps between fields' storage.
  struct Place {
    Model model;
    Address address;
  };
  static std::optional<Place> PlaceOf(size_t offset);
  // The storage byte of an address, or -1 (the nibble form has none of its own).
  static int StorageOf(Model model, Address address);

  // The drum map values a kit starts with.
  static uint8_t DrumDefault(GsDrum parameter);
  static uint8_t AssignDefault(GsSource source, GsDestination destination);

 private:
  static size_t PartByte(int part, int offset) {
    return static_cast<size_t>(storage::kParts + part * storage::kBlock + offset);
  }
  GsUpdate ApplyDataSet(Model model, Address start, std::span<const uint8_t> data);
  void ResetBlock(const Block& block);
  void ResetDrumMap(int map);
  void FollowMacros(Address first, Address last, GsUpdate& update);
  uint8_t& At(const Location& location, int byte);

  uint8_t device_;
  std::array<uint8_t, storage::kBytes> bytes_{};
};

}  // namespace tavlo::gs
