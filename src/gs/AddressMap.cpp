/*
 * Describes the module's address space in tables built at compile time, and finds the block,
 * field, value and byte that an address belongs to, with the value's default and its name. Blocks
 * of one kind share a field table, apart from the assignment blocks, whose defaults differ by
 * source. FindBlock computes a block's place in the list from the address bytes, so its formulas
 * have to agree with the order in which kBlocks is filled. LocateIn then searches the block's
 * fields, and the Location it returns is what NameOf and ValueAddress work from.
 */
#include "gs/AddressMap.h"

#include <algorithm>

namespace tavlo::gs {
namespace {

using R = DefaultRule;
using N = RunNames;

// 40 00 xx and 40 01 xx.
constexpr Field kSystemFields[] = {
    {0x0000, 1, 4, 0x0018, 0x07E8, 0x0400, "Master Tune"},  // -100.0 to +100.0 cents
    {0x0004, 1, 1, 0x00, 0x7F, 0x7F, "Master Volume"},
    {0x0005, 1, 1, 0x28, 0x58, 0x40, "Master Key Shift"},
    {0x0006, 1, 1, 0x01, 0x7F, 0x40, "Master Pan"},
    {0x007F, 1, 1, 0x00, 0x00, 0x00, "Mode Set", R::Fixed, N::Number, 1, Access::WriteOnly},
    {0x0100, 16, 1, 0x20, 0x7F, 0x20, "Patch Name"},
    {0x0110, 16, 1, 0x00, 0x20, 0x00, "Voice Reserve", R::VoiceReserve, N::BlockPart},
    {0x0130, 1, 1, 0x00, 0x07, 0x04, "Reverb Macro"},
    {0x0131, 1, 1, 0x00, 0x07, 0x04, "Reverb Character"},
    {0x0132, 1, 1, 0x00, 0x07, 0x00, "Reverb Pre-LPF"},
    {0x0133, 1, 1, 0x00, 0x7F, 0x40, "Reverb Level"},
    {0x0134, 1, 1, 0x00, 0x7F, 0x40, "Reverb Time"},
    {0x0135, 1, 1, 0x00, 0x7F, 0x00, "Reverb Delay Feedback"},
    {0x0136, 1, 1, 0x00, 0x7F, 0x00, "Reverb Send To Chorus"},
    {0x0137, 1, 1, 0x00, 0x7F, 0x00, "Reverb Predelay Time"},
    {0x0138, 1, 1, 0x00, 0x07, 0x02, "Chorus Macro"},
    {0x0139, 1, 1, 0x00, 0x07, 0x00, "Chorus Pre-LPF"},
    {0x013A, 1, 1, 0x00, 0x7F, 0x40, "Chorus Level"},
    {0x013B, 1, 1, 0x00, 0x7F, 0x08, "Chorus Feedback"},
    {0x013C, 1, 1, 0x00, 0x7F, 0x50, "Chorus Delay"},
    {0x013D, 1, 1, 0x00, 0x7F, 0x03, "Chorus Rate"},
    {0x013E, 1, 1, 0x00, 0x7F, 0x13, "Chorus Depth"},
    {0x013F, 1, 1, 0x00, 0x7F, 0x00, "Chorus Send To Reverb"},
};

// 40 1b xx.
constexpr Field kPartFields[] = {
    {0x00, 1, 1, 0x00, 0x7F, 0x00, "Tone Bank"},
    {0x01, 1, 1, 0x00, 0x7F, 0x00, "Program"},
    {0x02, 1, 1, 0x00, 0x10, 0x00, "Receive Channel", R::PartChannel},  // 16: off
    {0x03, 1, 1, 0x00, 0x01, 0x01, "Receive Pitch Bend"},
    {0x04, 1, 1, 0x00, 0x01, 0x01, "Receive Channel Pressure"},
    {0x05, 1, 1, 0x00, 0x01, 0x01, "Receive Program Change"},
    {0x06, 1, 1, 0x00, 0x01, 0x01, "Receive Control Change"},
    {0x07, 1, 1, 0x00, 0x01, 0x01, "Receive Poly Pressure"},
    {0x08, 1, 1, 0x00, 0x01, 0x01, "Receive Note Message"},
    {0x09, 1, 1, 0x00, 0x01, 0x01, "Receive RPN"},
    {0x0A, 1, 1, 0x00, 0x01, 0x01, "Receive NRPN"},
    {0x0B, 1, 1, 0x00, 0x01, 0x01, "Receive Modulation"},
    {0x0C, 1, 1, 0x00, 0x01, 0x01, "Receive Volume"},
    {0x0D, 1, 1, 0x00, 0x01, 0x01, "Receive Panpot"},
    {0x0E, 1, 1, 0x00, 0x01, 0x01, "Receive Expression"},
    {0x0F, 1, 1, 0x00, 0x01, 0x01, "Receive Hold 1"},
    {0x10, 1, 1, 0x00, 0x01, 0x01, "Receive Portamento"},
    {0x11, 1, 1, 0x00, 0x01, 0x01, "Receive Sostenuto"},
    {0x12, 1, 1, 0x00, 0x01, 0x01, "Receive Soft"},
    {0x13, 1, 1, 0x00, 0x01, 0x01, "Mono/Poly Mode"},
    {0x14, 1, 1, 0x00, 0x02, 0x01, "Assign Mode", R::MelodicPart},
    {0x15, 1, 1, 0x00, 0x02, 0x00, "Use For Rhythm Part", R::RhythmPart},
    {0x16, 1, 1, 0x28, 0x58, 0x40, "Pitch Key Shift"},
    {0x17, 1, 2, 0x08, 0xF8, 0x80, "Pitch Offset Fine"},  // -12.0 to +12.0 Hz
    {0x19, 1, 1, 0x00, 0x7F, 0x64, "Part Level"},
    {0x1A, 1, 1, 0x00, 0x7F, 0x40, "Velocity Sense Depth"},
    {0x1B, 1, 1, 0x00, 0x7F, 0x40, "Velocity Sense Offset"},
    {0x1C, 1, 1, 0x00, 0x7F, 0x40, "Part Panpot"},  // 0: random
    {0x1D, 1, 1, 0x00, 0x7F, 0x00, "Key Range Low"},
    {0x1E, 1, 1, 0x00, 0x7F, 0x7F, "Key Range High"},
    {0x1F, 1, 1, 0x00, 0x5F, 0x10, "CC1 Controller Number"},
    {0x20, 1, 1, 0x00, 0x5F, 0x11, "CC2 Controller Number"},
    {0x21, 1, 1, 0x00, 0x7F, 0x00, "Chorus Send Level"},
    {0x22, 1, 1, 0x00, 0x7F, 0x28, "Reverb Send Level"},
    {0x30, 1, 1, 0x0E, 0x72, 0x40, "Vibrato Rate"},
    {0x31, 1, 1, 0x0E, 0x72, 0x40, "Vibrato Depth"},
    {0x32, 1, 1, 0x0E, 0x72, 0x40, "TVF Cutoff Frequency"},
    {0x33, 1, 1, 0x0E, 0x72, 0x40, "TVF Resonance"},
    {0x34, 1, 1, 0x0E, 0x72, 0x40, "TVF&TVA Envelope Attack"},
    {0x35, 1, 1, 0x0E, 0x72, 0x40, "TVF&TVA Envelope Decay"},
    {0x36, 1, 1, 0x0E, 0x72, 0x40, "TVF&TVA Envelope Release"},
    {0x37, 1, 1, 0x0E, 0x72, 0x40, "Vibrato Delay"},
    {0x40, 12, 1, 0x00, 0x7F, 0x40, "Scale Tuning", R::Fixed, N::PitchClass},
};

// 40 2b (16 x source + destination): how far a source moves a destination.
constexpr std::string_view kDestinationNames[] = {
    "Pitch Control",    "TVF Cutoff Control", "Amplitude Control", "LFO1 Rate Control",
    "LFO1 Pitch Depth", "LFO1 TVF Depth",     "LFO1 TVA Depth",    "LFO2 Rate Control",
    "LFO2 Pitch Depth", "LFO2 TVF Depth",     "LFO2 TVA Depth"};
// The order is that of the address: the upper digit of the last byte is the source, so BEND,
// source 1, begins at 40 2b 10.
constexpr std::string_view kSourceNames[] = {"MOD", "BEND", "CAf", "PAf", "CC1", "CC2"};
// The two counts have to match the name lists, which are indexed by source and by destination up
// to them.
constexpr int kSources = 6;
constexpr int kDestinations = 11;

// The defaults: bend moves the pitch by 2 semitones, modulation the LFO1
// pitch; everything else stands still.
constexpr uint16_t AssignDefault(int source, int destination) {
  switch (destination) {
    case 0:
      // 40h is the middle of the pitch range and a step is a semitone: 42h is 2 up, and the limits
      // 28h and 58h are 40h less and plus 24.
      return source == 1 ? 0x42 : 0x40;
    case 1:
    // Cutoff, amplitude and the two LFO rates rest at 40h, the middle of 00h-7Fh; the LFO depths
    // rest at 00h.
    case 2:
    case 3:
    case 7:
      return 0x40;
    case 4:
      return source == 0 ? 0x0A : 0x00;
    default:
      return 0x00;
  }
}

// A row for each source, as the defaults depend on it: bend and modulation each have one that
// differs from the other sources.
constexpr auto kAssignFields = [] {
  std::array<std::array<Field, kDestinations>, kSources> fields{};
  for (int s = 0; s < kSources; ++s)
    for (int d = 0; d < kDestinations; ++d)
      fields[s][d] = {static_cast<uint16_t>(d),
                      1,
                      1,
                      static_cast<uint16_t>(d == 0 ? 0x28 : 0x00),  // pitch: +-24 semitones
                      static_cast<uint16_t>(d == 0 ? 0x58 : 0x7F),
                      AssignDefault(s, d),
                      kDestinationNames[d]};
  return fields;
}();

// 41 mp nn: the map's name, then a page of 128 notes per parameter.
constexpr Field kDrumFields[] = {
    {0x0000, 12, 1, 0x20, 0x7F, 0x20, "Drum Map Name"},
    {0x0100, 128, 1, 0x00, 0x7F, 0x40, "Pitch", R::Fixed, N::Note, 0},
    {0x0200, 128, 1, 0x00, 0x7F, 0x7F, "Level", R::Fixed, N::Note, 0},
    {0x0300, 128, 1, 0x00, 0x7F, 0x00, "Assign Group", R::Fixed, N::Note, 0},
    {0x0400, 128, 1, 0x00, 0x7F, 0x40, "Panpot", R::Fixed, N::Note, 0},  // 0: random
    {0x0500, 128, 1, 0x00, 0x7F, 0x40, "Reverb Send", R::Fixed, N::Note, 0},
    {0x0600, 128, 1, 0x00, 0x7F, 0x40, "Chorus Send", R::Fixed, N::Note, 0},
    {0x0700, 128, 1, 0x00, 0x01, 0x00, "Receive Note Off", R::Fixed, N::Note, 0},
    {0x0800, 128, 1, 0x00, 0x01, 0x01, "Receive Note On", R::Fixed, N::Note, 0},
};

// 49 mk nn: page k holds notes 0-63 (k even) or 64-127 (k odd) of page
// k / 2 + 1 of the map.
constexpr auto kDrumNibbleFields = [] {
  std::array<Field, 16> fields{};
  for (int k = 0; k < 16; ++k) {
    // The copy keeps the page's range, default and name; the + 1 passes over the map's name, so k
    // from 0 to 15 reaches entries 1 to 8. For k = 3 it takes entry 3 / 2 + 1 = 2, Level, puts it
    // at 0300h and starts its notes at 64. A value takes two bytes here, so 64 notes fill the 128
    // addresses of a page.
    Field field = kDrumFields[k / 2 + 1];
    field.at = static_cast<uint16_t>(k << 8);
    field.count = 64;
    field.size = 2;
    field.runBase = static_cast<uint8_t>(k % 2 * 64);
    fields[static_cast<size_t>(k)] = field;
  }
  return fields;
}();

// 10 01 00 of the display: 64 bytes of dots, five to a byte.
constexpr Field kDisplayFields[] = {{0x0000, 64, 1, 0x00, 0x7F, 0x00, "Dot Pattern"}};
// 10 00 0D-14 of the compatible parts: the channel of parts 2-9, 10h off.
constexpr Field kCompatibleFields[] = {
    {0x000D, 8, 1, 0x00, 0x10, 0x10, "Compatible Part Channel", R::Fixed, N::Number, 2}};

// Where each kind of block begins in the list.
constexpr int kSystemBlock = 1;
constexpr int kFirstPartBlock = 2;
// Each kind begins where the one before it ends. The table below and FindBlock both count from
// these constants, so a kind put in between has to move the later ones, and the block count has to
// follow the last.
constexpr int kFirstAssignBlock = kFirstPartBlock + kParts;
constexpr int kFirstDrumBlock = kFirstAssignBlock + kParts * kSources;
constexpr int kFirstNibbleBlock = kFirstDrumBlock + kDrumMaps;
constexpr int kDisplayBlock = kFirstNibbleBlock + kDrumMaps;
constexpr int kBlockCount = kDisplayBlock + 1;

// The order of the list is also an order of sending: SetupExclusives walks it from front to back,
// and SetupAsSent relies on the system, part and assignment blocks coming before the drum maps.
constexpr auto kBlocks = [] {
  std::array<Block, kBlockCount> blocks{};
  blocks[0] = {Area::Compatible,     Model::Compatible, 0, 0, MakeAddress(0x10, 0x00, 0x00),
               storage::kCompatible, kCompatibleFields};
  blocks[kSystemBlock] = {Area::System,     Model::Gs,    0, 0, MakeAddress(0x40, 0x00, 0x00),
                          storage::kSystem, kSystemFields};
  for (int b = 0; b < kParts; ++b) {
    // The digit b in the address is not the part's number: GS gives block 0 to part 10. The
    // address is built from b, but the index and the storage go by the part, and mixing them up
    // would give one part's values to another.
    const int part = GsPartOfBlock(b);
    blocks[static_cast<size_t>(kFirstPartBlock + b)] = {Area::Part,
                                                        Model::Gs,
                                                        part,
                                                        0,
                                                        MakeAddress(0x40, 0x10 | b, 0x00),
                                                        storage::kParts + part * storage::kBlock,
                                                        kPartFields};
    // A source has 16 addresses, and as many bytes of storage, for its 11 destinations. Source 2
    // begins at 20h, and 2Bh-2Fh after its last field belong to no value.
    for (int s = 0; s < kSources; ++s)
      blocks[static_cast<size_t>(kFirstAssignBlock + kSources * b + s)] = {
          Area::Assign,
          Model::Gs,
          part,
          s,
          MakeAddress(0x40, 0x20 | b, 16 * s),
          storage::kAssign + part * storage::kBlock + 16 * s,
          kAssignFields[static_cast<size_t>(s)]};
  }
  for (int m = 0; m < kDrumMaps; ++m) {
    // The map is the upper digit of the middle byte and the page the lower one: map index 1 begins
    // at 41 10 00, and its Level page is 41 12 00.
    blocks[static_cast<size_t>(kFirstDrumBlock + m)] = {Area::Drum,
                                                        Model::Gs,
                                                        m,
                                                        0,
                                                        MakeAddress(0x41, m << 4, 0x00),
                                                        storage::kDrumMaps + m * storage::kDrumMap,
                                                        kDrumFields};
    // The nibble view shows the notes of the drum map with the same index in another form. Its
    // storage is -1 where the other blocks give an offset, so code that uses the offset has to
    // treat this area apart.
    blocks[static_cast<size_t>(kFirstNibbleBlock + m)] = {
        Area::DrumNibbles, Model::Gs, m, 0, MakeAddress(0x49, m << 4, 0x00), -1, kDrumNibbleFields};
  }
  blocks[kDisplayBlock] = {Area::Display,     Model::Display, 0, 0, MakeAddress(0x10, 0x01, 0x00),
                           storage::kDisplay, kDisplayFields};
  return blocks;
}();

constexpr std::string_view kPitchClasses[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                              "F#", "G",  "G#", "A",  "A#", "B"};

}  // namespace

std::span<const Block> Blocks() { return kBlocks; }

// Goes by the address bytes alone, without a search. A block found does not mean that the address
// holds a value: gaps between the fields are left to LocateIn. An address outside the model's
// blocks gives a null pointer.
const Block* FindBlock(Model model, Address address) {
  const auto [a1, a2, a3] = AddressBytes(address);
  int index = -1;
  switch (model) {
    case Model::Compatible:
      if (a1 == 0x10 && a2 == 0x00) index = 0;
      break;
    case Model::Display:
      if (a1 == 0x10 && a2 == 0x01) index = kDisplayBlock;
      break;
    case Model::Gs:
      // For 40 21 14 the middle byte gives b = 1 and the last one source 14h / 16 = 1, so the
      // index is kFirstAssignBlock + 6 * 1 + 1. The limit on a3 matters: from 60h on, the source
      // would be 6 or more and the index would run into the next part's blocks. The same goes for
      // the drum maps, whose number is held below kDrumMaps.
      if (a1 == 0x40 && a2 <= 0x01)
        index = kSystemBlock;
      else if (a1 == 0x40 && (a2 >> 4) == 1)
        index = kFirstPartBlock + (a2 & 0x0F);
      else if (a1 == 0x40 && (a2 >> 4) == 2 && a3 < 16 * kSources)
        index = kFirstAssignBlock + kSources * (a2 & 0x0F) + a3 / 16;
      else if (a1 == 0x41 && (a2 >> 4) < kDrumMaps)
        index = kFirstDrumBlock + (a2 >> 4);
      else if (a1 == 0x49 && (a2 >> 4) < kDrumMaps)
        index = kFirstNibbleBlock + (a2 >> 4);
      break;
  }
  return index < 0 ? nullptr : &kBlocks[static_cast<size_t>(index)];
}

std::optional<Location> LocateIn(const Block& block, Address address) {
  if (address < block.start) return std::nullopt;
  const Address offset = address - block.start;
  // Finds the first field that begins after the offset; the one before it is the only one that can
  // hold the address. This needs each table sorted by offset, with no fields that overlap.
  const auto after = std::upper_bound(block.fields.begin(), block.fields.end(), offset,
                                      [](Address o, const Field& f) { return o < f.Offset(); });
  // The offset lies before the first field, as 10 00 05 does in the compatible block, whose field
  // begins at 0Dh.
  if (after == block.fields.begin()) return std::nullopt;
  const Field& field = *(after - 1);
  const Address into = offset - field.Offset();
  // The offset lies in a gap: 23h of a part comes after Reverb Send Level at 22h, which has one
  // byte, so into is 1 and nothing is found.
  if (into >= static_cast<Address>(field.Bytes())) return std::nullopt;
  // Dividing by the value's size tells which value of a run it is, and the remainder which byte of
  // it. Offset 18h of a part is one past Pitch Offset Fine at 17h, a value of two bytes: value 0,
  // byte 1.
  return Location{&block, &field, static_cast<int>(into) / field.size,
                  static_cast<int>(into) % field.size};
}

std::optional<Location> Locate(Model model, Address address) {
  const Block* block = FindBlock(model, address);
  if (block == nullptr) return std::nullopt;
  return LocateIn(*block, address);
}

Address Location::ValueAddress() const {
  // The address of the value's first byte, whichever byte was located: for 18h of a part it gives
  // 17h.
  return block->start + field->Offset() + static_cast<Address>(value * field->size);
}

int DefaultOf(const Block& block, const Field& field, int value) {
  switch (field.rule) {
    case DefaultRule::PartChannel:
      // The index counts from 0 as channels do, so part 1 receives the first channel.
      return block.index;
    case DefaultRule::RhythmPart:
      // Index 9 is part 10, the one rhythm part after a reset; Assign Mode below has the opposite
      // pattern, 0 there and 1 elsewhere.
      return block.index == 9 ? 1 : 0;
    case DefaultRule::MelodicPart:
      return block.index == 9 ? 0 : 1;
    case DefaultRule::VoiceReserve: {
      // The run is in block order, so its position is turned into a part first. Part 10 gets 6
      // voices, parts 1-9 get 2 each and the rest none: 6 + 9 * 2 = 24. This is the one rule that
      // looks at the value argument.
      const int part = GsPartOfBlock(value);
      return part == 9 ? 6 : part < 9 ? 2 : 0;
    }
    case DefaultRule::Fixed:
      break;
  }
  return field.defaultValue;
}

// Puts together the block's owner, the field's name and, for a run, which value of it is meant, as
// in "Part 3 Scale Tuning F#". Both pointers of the location are followed untested, so it has to
// come from a successful Locate.
std::string NameOf(const Location& location) {
  const Block& block = *location.block;
  const Field& field = *location.field;
  std::string name;
  switch (block.area) {
    case Area::Part:
      name = "Part " + std::to_string(block.index + 1) + " ";
      break;
    case Area::Assign:
      name = "Part " + std::to_string(block.index + 1) + " " +
             std::string(kSourceNames[block.source]) + " ";
      break;
    case Area::Drum:
    case Area::DrumNibbles:
      name = "Drum Map " + std::to_string(block.index + 1) + " ";
      break;
    case Area::Display:
      name = "Display ";
      break;
    case Area::System:
    case Area::Compatible:
      break;
  }
  name += field.name;
  // A field of one value gets no suffix, whatever its runNames says.
  if (field.count > 1) {
    name += ' ';
    switch (field.runNames) {
      case RunNames::PitchClass:
        name += kPitchClasses[location.value % 12];
        break;
      case RunNames::BlockPart:
        // As in DefaultOf, the position in the run is a block number and has to become a part
        // before it is shown.
        name += "Part " + std::to_string(GsPartOfBlock(location.value) + 1);
        break;
      case RunNames::Number:
      case RunNames::Note:
        // The run's base makes the number the one a user knows: the first compatible channel is
        // named 2, and the first note of an odd nibble page 64.
        name += std::to_string(field.runBase + location.value);
        break;
    }
  }
  return name;
}

}  // namespace tavlo::gs
