#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gs/MacroFollowUps.h"
#include "midi/ParameterIndex.h"

namespace tavlo::params {

// Built-in tables of the parameter model: defaults, limits and where the
// values stand on the All screen. Constants, read where they are needed.

// A field of the All screen: packed screen position and maximum, one per
// system value 0-10.
struct SystemField {
  int position;
  int maximum;
};
inline constexpr std::array<SystemField, 11> SystemFieldTable = {{{403, 7},
                                                                  {508, 7},
                                                                  {518, 127},
                                                                  {608, 127},
                                                                  {618, 127},
                                                                  {432, 7},
                                                                  {537, 127},
                                                                  {547, 127},
                                                                  {637, 127},
                                                                  {647, 127},
                                                                  {218, 127}}};

// System values of the reverb and chorus macros and of the master volume.
using midi::kChorusMacro;
using midi::kMasterVolume;
using midi::kReverbMacro;
inline constexpr int kMacros = gs::kMacros;

// MacroDefaults rows 1-6: the system value each row sets and its value for
// macros 0-7, as the module sets them when a macro is chosen.
struct MacroDefaultRow {
  int systemValue;
  std::array<int16_t, kMacros> values;
};
inline constexpr std::array<MacroDefaultRow, 6> MacroDefaults = [] {
  std::array<MacroDefaultRow, 6> rows = {{{1, {}}, {3, {}}, {4, {}}, {7, {}}, {8, {}}, {9, {}}}};
  for (size_t m = 0; m < kMacros; ++m) {
    const gs::ReverbMacroFollowUp& reverb = gs::kReverbMacroFollowUps[m];
    const gs::ChorusMacroFollowUp& chorus = gs::kChorusMacroFollowUps[m];
    rows[0].values[m] = reverb.preLpf;
    rows[1].values[m] = reverb.time;
    rows[2].values[m] = reverb.delayFeedback;
    rows[3].values[m] = chorus.feedback;
    rows[4].values[m] = chorus.delay;
    rows[5].values[m] = chorus.depth;
  }
  return rows;
}();
// Row 1-6 of MacroDefaults for a macro 0-7.
constexpr int MacroDefault(int row, int macro) {
  return MacroDefaults[static_cast<size_t>(row - 1)].values[static_cast<size_t>(macro)];
}

// Macro names, each an 18-character field printed whole.
inline constexpr int kMacroNameWidth = 18;
inline constexpr std::array<std::string_view, kMacros> ReverbMacroNames = {
    "00:Room 1         ", "01:Room 2         ", "02:Room 3         ", "03:Hall 1         ",
    "04:Hall 2         ", "05:Plate          ", "06:Delay          ", "07:Panning Delay  "};
inline constexpr std::array<std::string_view, kMacros> ChorusMacroNames = {
    "00:Chorus 1       ", "01:Chorus 2       ", "02:Chorus 3       ", "03:Chorus 4       ",
    "04:Feedback Chorus", "05:Flanger        ", "06:Short Delay    ", "07:Short Delay(FB)"};
inline constexpr std::array<std::array<std::string_view, kMacros>, 2> MacroNames = {
    ReverbMacroNames, ChorusMacroNames};

// System values 0-10 after InitParameterModel; 15-30 (sample base notes) are 60.
inline constexpr std::array<int16_t, 11> kSystemDefaults = {4, 0, 64, 64, 0, 2, 64, 8, 80, 19, 127};
inline constexpr int kFirstSampleBase = 15;
inline constexpr int16_t kSampleBaseDefault = 60;

// Default and maximum of a part row (PartValueTable columns 17 and 18).
struct PartRowLimits {
  int16_t defaultValue;
  int16_t maximum;
};
// Rows 1-18 by row number. Row 11's defaults are per part (the list below)
// and its maximum is the partial reserve limit; row 19 (the receive
// channel) is per part.
inline constexpr std::array<PartRowLimits, 19> kPartRows = {{
    {0, 0},                                      // row 0 is no parameter
    {64, 114}, {64, 114},  {64, 114}, {64, 80},  // cutoff
    {64, 114}, {64, 114},  {64, 114}, {64, 114}, {64, 127}, {64, 127}, {0, 127},  // partial reserve
    {0, 127},  {100, 127}, {64, 127}, {40, 127}, {0, 127},  {0, 127},  {2, 24},   // bend range
}};
static_assert(kPartRows.size() == midi::Row::BendRange + 1);
// Partial reserve in GS block order: block 0 (part 10), then parts 1-9.
inline constexpr std::array<int16_t, 10> kPartialReserveDefaults = {6, 2, 2, 2, 2, 2, 2, 2, 2, 2};
// Rows 1-8 go no lower than this.
inline constexpr int kLowestEnvelopeValue = 14;

// PatchControlTable columns: six controller sources, then scale tuning.
inline constexpr int kControlSources = 6;
inline constexpr int kScaleTuningColumn = 6;
inline constexpr int kPatchRows = 12;

// Test message of a controller source: status (channel added when sent) and
// first data byte, -1 for the two-byte channel pressure; the level follows.
struct ControlSourceMessage {
  uint8_t status;
  int firstData;
};
inline constexpr std::array<ControlSourceMessage, kControlSources> ControlSourceMessages = {
    {{0xB0, 0x01}, {0xE0, 0x00}, {0xD0, -1}, {0xA0, 0x3C}, {0xB0, 0x10}, {0xB0, 0x11}}};

// Name of the built-in temperament 0 (UTF-8; stored as CP932 in the model).
inline constexpr std::string_view kEqualTemperamentName = "平均律";

// Kit group of a part-10 program: the first program of its kit family, which
// the kit variation records are keyed by.
constexpr int KitGroup(int program) {
  if (program >= 8 && program <= 15) return 9;
  if (program >= 16 && program <= 23) return 17;
  if (program == 24) return 25;
  if (program >= 25 && program <= 31) return 26;
  if (program >= 40 && program <= 47) return 41;
  if (program >= 48 && program <= 55) return 49;
  if (program >= 56 && program <= 63) return 57;
  return 1;
}

}  // namespace tavlo::params
