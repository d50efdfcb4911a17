#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/ModelView.h"
#include "midi/ParameterIndex.h"

namespace tavlo::params {

using midi::kParts;
inline constexpr int kDefaultColumn = 17;
inline constexpr int kMaximumColumn = 18;
inline constexpr int kDrumNotes = 82;  // MIDI notes 27-108
inline constexpr int kFirstDrumNote = 27;
inline constexpr int kDrumParameters = 5;  // level, pan, reverb, chorus, pitch

namespace Row = midi::Row;

// A kit variation record of the configuration file: kit group, note, name.
struct KitVariation {
  int kitGroup = 0;
  int note = 0;
  std::string name;  // 12 characters
};

// The names and defaults that the configuration file supplies.
struct NameTables {
  std::array<std::string, 129> toneNames000;  // index 1-128 by program number
  std::array<std::string, 129> toneNames127;
  std::array<std::string, 128> drumNoteNames;  // standard kit, by note number
  // Per-note drum defaults, one byte per note in file order.
  std::string kitLevel, kitPan, kitReverb, kitPitch;
  std::vector<std::string> drumKitList;  // at most 11: "HH name"
  std::vector<KitVariation> kitVariations;
};

struct Temperament {
  std::string name;
  std::array<int, 16> tunings{};
};

// Every value of the sound module the editor manages, with the editing state
// the screens share. Plain tables, as the screens and files use them.
class ParameterModel : public midi::ModelView {
 public:
  // Rows 0-20 x columns 0-18: columns 1-16 the parts, 17 default, 18 maximum.
  std::array<std::array<int16_t, 19>, 21> PartValueTable{};
  std::array<int16_t, 31> SystemValues{};
  // Rows 0-11 x columns 0-6 (six controller sources, scale tuning).
  std::array<std::array<int16_t, 7>, 12> PatchControlTable{};
  // Notes 27-108 x level, pan, reverb, chorus, pitch.
  std::array<std::array<uint8_t, kDrumParameters>, kDrumNotes> DrumValues{};
  int drumKitMarker = -1;
  std::array<uint8_t, 64> displayPattern{};
  std::array<std::string, 128> DrumNoteNames;  // for the kit of part 10
  NameTables names;
  std::array<Temperament, 5> Temperaments{};

  // Editing state.
  int currentPart = 1;
  int currentRow = 1;
  int systemField = 0;
  int systemWorkingValue = 4;
  int sampleVelocity = 100;
  bool soloMode = false;
  bool portB = false;
  int largeStep = 0;
  int partialReserveLimit = 24;
  int temperamentIndex = 0;
  int pedalSelect = 0;
  int instrumentNote = 0;
  std::array<int, 17> partGroup{};  // 1-16
  std::string lastKitName;          // last drum kit name the Part2 screen showed
  // Published by the Map1 window, read through DrumWindowTopNote().
  int drumWindowTopNote = kNoDrumWindow;

  int16_t& Value(int row, int part) { return PartValueTable[row][part]; }
  int16_t Value(int row, int part) const { return PartValueTable[row][part]; }
  int Channel(int part) const { return PartValueTable[Row::Channel][part]; }
  int SampleBase(int part) const { return SystemValues[14 + part]; }
  void SetSampleBase(int part, int note) { SystemValues[14 + part] = static_cast<int16_t>(note); }

  // midi::ModelView
  int PartValue(int index, int part) const override { return PartValueTable[index][part]; }
  int PartGroup(int part) const override { return partGroup[part]; }
  bool PortBSelected() const override { return portB; }
  int DrumWindowTopNote() const override { return drumWindowTopNote; }
};

}  // namespace tavlo::params
