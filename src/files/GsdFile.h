#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "params/ParameterModel.h"

namespace tavlo::files {

// The GS setup file a sequencer keeps beside its songs. Only the fields that
// match the model are read and written; every other byte of an existing file
// is kept.
inline constexpr size_t kGsdFileSize = 2673;
// An identified file must reach the end of its first drum map.
inline constexpr size_t kGsdLoadableSize = 2334;
inline constexpr size_t kGsdDrumOffset = 2006;

// "GS CONTROL" at offset 14.
bool IsGsdFile(std::string_view bytes);

// A new file: the fixed header, tail and part template, zero elsewhere, the
// second drum area filled from the model.
std::string NewGsdFile(const params::ParameterModel& model);

// Writes system values 0-11, parts 1-16 rows 1-19 and the first drum map of
// the model into an identified file (extended with zero bytes to its full
// size first). System value 11 (the reverb character) is written; the
// chorus pre-LPF at offset 47 is left as the file has it.
void WriteGsdFields(const params::ParameterModel& model, std::string& bytes);

// What an identified file of at least kGsdLoadableSize bytes holds, held to
// the model's field ranges. Rows 0 and 20 are not in the file.
struct GsdImage {
  std::array<int16_t, 11> systemValues{};
  std::array<std::array<int16_t, params::kParts + 1>, 20> partValues{};  // [row 1-19][part 1-16]
};
GsdImage ReadGsdFields(std::string_view bytes, const params::ParameterModel& limits);

// The file with its first drum map held to 0-127, for the drum bulk sender.
std::string GsdWithDrumValuesHeld(std::string_view bytes);

}  // namespace tavlo::files
