/*
 * Gives a parameter model its starting values and keeps the drum data in step with the program of
 * part 10. InitParameterModel rewrites the whole maximum column, so SetPartialReserveLimit has to
 * come after it. KitCheck and BuildDrumNoteNames read model.names, which must be filled before
 * they run.
 */
#include "params/ModelSetUp.h"

#include <algorithm>

#include "host/TextEncoding.h"

namespace tavlo::params {

namespace {

constexpr int kRhythmPart = 10;
constexpr int kKitCheckNotes = 63;  // notes 27-89; 90-108 keep their values
constexpr int kFirstNamedNote = 27;
constexpr int kLastNamedNote = 87;
constexpr int kBlankKitGroup = 57;  // this kit names only its own notes

// Character n + 1 of a kit default string; a short string gives a space.
uint8_t KitDefault(const std::string& text, int n) {
  // The character code itself is the value: 'A' gives 65, and a place past the end gives 32.
  return static_cast<size_t>(n) < text.size() ? static_cast<uint8_t>(text[static_cast<size_t>(n)])
                                              : uint8_t{' '};
}

}  // namespace

void InitParameterModel(ParameterModel& model, midi::MessageTemplates& templates) {
  auto& table = model.PartValueTable;
  for (int column = 1; column <= kDefaultColumn; ++column) {
    // The part columns and the default column get the same values, so a new model shows no part
    // value as changed. Partial reserve is skipped because its defaults differ by part.
    for (int row = Row::VibratoRate; row <= Row::BendRange; ++row)
      if (row != Row::PartialReserve) table[row][column] = kPartRows[row].defaultValue;
    if (column <= kParts) table[Row::Channel][column] = static_cast<int16_t>(column - 1);
  }

  for (int part = 1; part <= kParts; ++part) table[Row::PartialReserve][part] = 0;
  // Entry 0 belongs to part 10 and entry 3 to part 3; a part without an entry keeps the 0 written
  // above.
  for (size_t block = 0; block < kPartialReserveDefaults.size(); ++block)
    table[Row::PartialReserve][block == 0 ? kRhythmPart : block] = kPartialReserveDefaults[block];

  for (int row = Row::VibratoRate; row <= Row::BendRange; ++row)
    table[row][kMaximumColumn] = kPartRows[row].maximum;

  templates.Load();

  for (size_t k = 0; k < kSystemDefaults.size(); ++k) model.SystemValues[k] = kSystemDefaults[k];
  for (size_t k = kFirstSampleBase; k < model.SystemValues.size(); ++k)
    model.SystemValues[k] = kSampleBaseDefault;

  // No program number of 0 or above equals -1, so the next KitCheck loads the kit defaults.
  model.drumKitMarker = -1;

  for (auto& row : model.PatchControlTable) row.fill(0);
  for (int row = 0; row < kPatchRows; ++row) {
    model.PatchControlTable[row][kScaleTuningColumn] = 64;
    if (row == 1 || row == 2 || row == 3 || row == 4 || row == 8)
      for (int column = 0; column < kControlSources; ++column)
        model.PatchControlTable[row][column] = 64;
  }
  // Has to follow the loop above, which sets this cell to 64; 66 is two steps above that centre.
  model.PatchControlTable[1][1] = 66;  // pitch bend: +2 semitones
  model.PatchControlTable[5][0] = 10;  // modulation: a little vibrato

  Temperament& equal = model.Temperaments[0];
  equal.name = host::Utf8ToCp932(kEqualTemperamentName);
  equal.tunings.fill(64);
}

void SetPartialReserveLimit(ParameterModel& model, int limit) {
  // A part's reserve is sent as one data byte; a negative limit would make the
  // value keys store negative reserves.
  limit = std::clamp(limit, 0, 127);
  // The limit is kept twice: this copy bounds the sum over the parts, and the maximum column
  // bounds a single part.
  model.partialReserveLimit = limit;
  model.PartValueTable[Row::PartialReserve][kMaximumColumn] = static_cast<int16_t>(limit);
}

void KitCheck(ParameterModel& model) {
  const int program = model.Value(Row::Program, kRhythmPart);
  // Same program, same kit: edited drum values survive repeated calls until the program changes.
  if (model.drumKitMarker == program) return;
  const NameTables& names = model.names;
  for (int n = 0; n < kKitCheckNotes; ++n) {
    auto& note = model.DrumValues[static_cast<size_t>(n)];
    note[0] = KitDefault(names.kitLevel, n);
    note[1] = KitDefault(names.kitPan, n);
    note[2] = KitDefault(names.kitReverb, n);
    note[3] = KitDefault(names.kitReverb, n);  // chorus follows the reverb defaults
    note[4] = KitDefault(names.kitPitch, n);
  }
  model.drumKitMarker = program;
}

void BuildDrumNoteNames(ParameterModel& model) {
  const int group = KitGroup(model.Value(Row::Program, kRhythmPart));
  // The plain names go in first, which also wipes the starred names of the previous kit in this
  // range; the variations of the current group then replace single notes.
  for (int note = kFirstNamedNote; note <= kLastNamedNote; ++note)
    model.DrumNoteNames[note] =
        group == kBlankKitGroup ? " " : " " + model.names.drumNoteNames[note];
  // Group 1 uses the plain names as they are.
  if (group == 1) return;
  for (const KitVariation& record : model.names.kitVariations)
    if (record.kitGroup == group && record.note >= 0 &&
        static_cast<size_t>(record.note) < model.DrumNoteNames.size())
      model.DrumNoteNames[static_cast<size_t>(record.note)] = "*" + record.name;
}

}  // namespace tavlo::params
