#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gs/AddressMap.h"

namespace tavlo::host::outputs {

// What the built-in synthesizer does with each value of the GS address map,
// one row for a run of neighbouring fields of a block (by Field::at). Every
// field of the system, part, controller assign and drum map blocks is in
// exactly one row. The README's table is made from these rows, and the
// render tests hold every row to its word: a mapped or approximated value
// changes the sound, a value taken but not heard changes nothing.
enum class Heard : uint8_t { Mapped, Approximated, NotHeard };

struct SynthMappingRow {
  gs::Area area;
  uint16_t first, last;  // Field::at of the row's first and last field
  Heard heard;
  std::string_view how;
};

std::span<const SynthMappingRow> SynthMappingRows();
// The fields of a row, from the address map.
std::vector<const gs::Field*> FieldsOf(const SynthMappingRow& row);
// "Reverb Level (40 01 33)", with the block's digit as b (part), s
// (controller source) or m (drum map).
std::string RowTitle(const SynthMappingRow& row);
// The README's table: a header and one line per row.
std::string SynthMappingTable();

}  // namespace tavlo::host::outputs
