#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "gs/AddressMap.h"

namespace tavlo::tools {

// One parameter row of the User page, read from its configuration line.
struct UserRow {
  std::string line;  // as written, shown as it stands
  int minimum = 0, maximum = 0, value = 0;
  // A maximum above 80h marks a heading: shown, never edited or sent.
  bool selectable = false;
  // An "n" in column 6 stands for the part's block digit; the row then keeps
  // a value per part (index 1-16).
  bool perPart = false;
  std::array<int, 17> partValues{};

  // The lowest and highest value the keys may set: the line's limits held to
  // 00h-7Fh, so no value that goes out is a status byte.
  int Lowest() const;
  int Highest() const;
  // The three address bytes with the block digit put in, or nothing when a
  // column does not hold a hex digit or a byte is 80h or more.
  std::optional<std::array<uint8_t, 3>> Address(char blockDigit) const;
  // The same as one address of the module.
  std::optional<gs::Address> ModuleAddress(char blockDigit) const;
};

// The lines of the page: two headings, then the parameter rows; lines that
// begin with "d" are taken out and give, in order, the per-part values of
// the per-part rows.
struct UserPage {
  std::vector<std::string> shown;  // headings and rows, in screen order
  std::vector<UserRow> rows;       // row r (1-based) is rows[r - 1]

  // The row (1-based) that sends to the address with the current part's
  // block digit, or 0: a row a value of the module stands in.
  int RowAt(gs::Address address, char blockDigit) const;
};

// Builds the page from the first `count` lines of the section (its lines;
// what follows them is not part of it). At most maxShown lines are shown, the
// rest left out. Values are read as hex pairs and held to 00h-7Fh; a value a
// short or missing "d" line does not give is the row's starting value.
UserPage ReadUserPage(const std::vector<std::string>& lines, int count, size_t maxShown);

}  // namespace tavlo::tools
