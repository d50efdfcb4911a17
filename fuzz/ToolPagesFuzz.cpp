// The two pages read from tavlo.ini sections on any bytes: the temperaments
// of the scale tuning and the User page. Whatever the lines hold, no value
// the windows may send, and no address byte, reaches 80h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "params/Temperaments.h"
#include "tools/UserPage.h"

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the count the section reader would report.
  if (size == 0) return 0;
  const int count = data[0] % 40 - 2;
  std::vector<std::string> lines;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }

  std::array<params::Temperament, 5> temperaments{};
  params::ReadTemperaments(lines, count, temperaments);
  for (const auto& temperament : temperaments)
    for (const int tuning : temperament.tunings)
      if (tuning < 0 || tuning > 0x7F) __builtin_trap();

  const tools::UserPage page = tools::ReadUserPage(lines, count, 18);
  if (page.shown.size() > 18) __builtin_trap();
  for (const tools::UserRow& row : page.rows) {
    if (row.Lowest() < 0 || row.Highest() > 0x7F || row.value < 0 || row.value > 0x7F)
      __builtin_trap();
    for (int part = 1; part <= 16; ++part)
      if (row.partValues[static_cast<size_t>(part)] > 0x7F) __builtin_trap();
    for (const char block : std::string_view("0123456789ABCDEF"))
      if (const auto address = row.Address(block))
        for (const uint8_t byte : *address)
          if (byte > 0x7F) __builtin_trap();
  }
  return 0;
}
