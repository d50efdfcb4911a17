/*
 * Turns configuration lines into temperaments 1-4. These four are reset first, then each usable
 * line overwrites the name or the tunings of the one its digit picks, so a later line wins where
 * two give the same value.
 */
#include "params/Temperaments.h"

#include <algorithm>

namespace tavlo::params {

namespace {

constexpr size_t kInterpretedLines = 8;
constexpr size_t kNumberColumn = 5, kNameColumn = 8, kFirstTuningColumn = 9, kTuningPitch = 4;
constexpr int kCentre = 64;

// A 3-column decimal field read leniently: leading blanks, an optional sign,
// the digits up to the first other character; nothing readable is 0.
int FieldNumber(const std::string& line, size_t column) {
  // Columns count from 1, string indexes from 0.
  const size_t start = column - 1;
  const size_t end = std::min(line.size(), start + 3);
  size_t i = start;
  while (i < end && line[i] == ' ') ++i;
  bool negative = false;
  if (i < end && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  int value = 0;
  for (; i < end && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
  return negative ? -value : value;
}

}  // namespace

void ReadTemperaments(const std::vector<std::string>& lines, int count,
                      std::array<Temperament, 5>& temperaments) {
  for (size_t n = 1; n < temperaments.size(); ++n) {
    temperaments[n].name.clear();
    temperaments[n].tunings.fill(kCentre);
  }
  // A negative count, as for an unreadable file, becomes 0 here and leaves just the reset values.
  const size_t used =
      std::min({lines.size(), kInterpretedLines, static_cast<size_t>(std::max(count, 0))});
  for (size_t i = 0; i < used; ++i) {
    const std::string& line = lines[i];
    if (line.size() < kNumberColumn) continue;
    const char digit = line[kNumberColumn - 1];
    if (digit < '1' || digit > '4') continue;
    Temperament& temperament = temperaments[static_cast<size_t>(digit - '0')];
    if (line[0] == 'k') {
      temperament.name = line.size() >= kNameColumn ? line.substr(kNameColumn - 1) : std::string();
      continue;
    }
    for (size_t j = 0; j < temperament.tunings.size(); ++j) {
      const size_t column = kFirstTuningColumn + kTuningPitch * j;
      // A short line leaves the tunings it does not reach as they were.
      if (column > line.size()) break;
      // For j = 1 the field starts at column 13; " -5" there is held to 0 and "200" to 127.
      temperament.tunings[j] = std::clamp(FieldNumber(line, column), 0, 127);
    }
  }
}

}  // namespace tavlo::params
