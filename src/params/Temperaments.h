#pragma once

#include <array>
#include <string>
#include <vector>

#include "params/ParameterModel.h"

namespace tavlo::params {

// Reads temperaments 1-4 from the first eight counted lines of the
// configuration's temperament section. The number of a line is the digit in
// column 5; a line beginning with "k" names it (text from column 8), any
// other line gives its tunings, 3-digit numbers from column 9, four columns
// apart (C ... B first). Lines with a number outside 1-4 are passed over; a
// temperament the section does not give has a blank name and every tuning
// 64; tunings are held to 0-127, so a loaded scale never carries a status
// byte. Temperament 0 (equal) is left as it is.
void ReadTemperaments(const std::vector<std::string>& lines, int count,
                      std::array<Temperament, 5>& temperaments);

}  // namespace tavlo::params
