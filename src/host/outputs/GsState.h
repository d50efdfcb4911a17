#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tavlo::host::outputs {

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

// What one message changed: the area and, for parts and drum maps, which
// one, with the first address byte and the count of bytes written.
struct GsUpdate {
  enum class Kind { None, Rejected, Reset, System, Part, Assign, Drum, Program };
  Kind kind = Kind::None;
  int index = 0;  // part 0-15, or drum map 0-1
  int first = 0;  // last address byte (two bytes for System)
  int count = 0;
};

// The state of a GS sound module as its data-set messages set it: system,
// the sixteen parts with their controller assignment, and two drum maps.
// A message is taken whole or not at all: an address the module does not
// have, a value out of its range, a multi-byte value written in part or a
// wrong checksum changes nothing.
class GsState {
 public:
  static constexpr int kParts = 16;
  static constexpr int kDrumMaps = 2;
  static constexpr uint8_t kReceiveOff = 16;

  GsState() { Reset(); }
  // The GS reset's defaults.
  void Reset();
  // Takes one whole message. Channel messages only matter for the program
  // of the parts receiving them (a new drum kit brings its map back to the
  // defaults).
  GsUpdate Apply(std::span<const uint8_t> message);

  uint8_t System(GsSystem parameter) const {
    return system_[SystemIndex(static_cast<uint16_t>(parameter))];
  }
  uint8_t Part(int part, GsPart parameter) const {
    return parts_[part][static_cast<uint8_t>(parameter)];
  }
  uint8_t ScaleTuning(int part, int note) const {
    return parts_[part][static_cast<uint8_t>(GsPart::ScaleTuning) + note];
  }
  uint8_t Assign(int part, GsSource source, GsDestination destination) const {
    return assign_[part][16 * static_cast<int>(source) + static_cast<int>(destination)];
  }
  uint8_t Drum(int map, GsDrum parameter, int note) const {
    return drums_[map][static_cast<uint8_t>(parameter)][note];
  }
  // The drum map (0 or 1) a part plays from, or -1 for a melodic part.
  int DrumMap(int part) const { return Part(part, GsPart::Rhythm) - 1; }
  bool operator==(const GsState&) const = default;
  bool Receives(int part, int channel) const {
    return Part(part, GsPart::ReceiveChannel) == channel;
  }

  // The drum map values a kit starts with.
  static uint8_t DrumDefault(GsDrum parameter);
  static uint8_t AssignDefault(GsSource source, GsDestination destination);

 private:
  GsUpdate ApplyDataSet(std::span<const uint8_t> message);
  void ResetDrumMap(int map);
  uint8_t* Slot(uint32_t address, GsUpdate& where);
  // A system value by its last two address bytes (40 00 xx and 40 01 xx).
  static int SystemIndex(int address) { return (address >> 8) << 7 | (address & 0x7F); }
  uint8_t& Sys(int address) { return system_[SystemIndex(address)]; }

  std::array<uint8_t, 256> system_{};
  std::array<std::array<uint8_t, 128>, kParts> parts_{};
  std::array<std::array<uint8_t, 128>, kParts> assign_{};
  std::array<std::array<std::array<uint8_t, 128>, 10>, kDrumMaps> drums_{};
};

// Part 1-16 as the module numbers its address blocks: block 0 is part 10,
// blocks 1-9 parts 1-9, blocks A-F parts 11-16 (all 0-based here).
constexpr int GsPartOfBlock(int block) { return block == 0 ? 9 : block <= 9 ? block - 1 : block; }
constexpr int GsBlockOfPart(int part) { return part == 9 ? 0 : part < 9 ? part + 1 : part; }

}  // namespace tavlo::host::outputs
