/*
 * Turns the text lines of a configuration section into the rows of a parameter page. ReadUserPage
 * separates the shown lines from the "d" lines and reads limits and values from fixed columns. The
 * address stays as text in each row and is worked out on request, because a per-part row's address
 * depends on the block digit the caller gives. RowAt goes the other way, from an address back to a
 * row.
 */
#include "tools/UserPage.h"

#include <algorithm>
#include <string_view>

#include "midi/MessageText.h"

namespace tavlo::tools {

namespace {

constexpr int kHighestData = 0x7F;
// A maximum of exactly 80h still makes a row selectable, but Highest() holds it to 7Fh.
constexpr int kHighestSelectable = 0x80;
constexpr int kMinimumColumn = 22, kMaximumColumn = 25, kValueColumn = 60;
constexpr size_t kBlockColumn = 6;
// Part p's pair begins at column 9 + 3 * (p - 1): part 1 at columns 9-10, part 16 at 54-55.
constexpr int kFirstPartColumn = 9, kPartPitch = 3;
constexpr int kHeadings = 2;
constexpr int kParts = 16;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A data byte from a pair at a 1-based column, read with the message text's
// digit arithmetic and held to 00h-7Fh.
int DataByte(const std::string& line, int column) {
  return std::min(midi::HexByteAt(line, column), kHighestData);
}

// Both digits must be there: a pair at column 9 needs a line of at least 10 characters.
bool HasPair(const std::string& line, int column) {
  return static_cast<size_t>(column + 1) <= line.size();
}

}  // namespace

int UserRow::Lowest() const { return std::clamp(minimum, 0, kHighestData); }
int UserRow::Highest() const { return std::clamp(maximum, 0, kHighestData); }

// A line that begins " 40 1n 30" gives 40 11 30 for block digit '1'. The digits are tested before
// they are converted, so heading text in these columns yields no address instead of a wrong one.
std::optional<std::array<uint8_t, 3>> UserRow::Address(char blockDigit) const {
  std::array<uint8_t, 3> address{};
  for (size_t k = 0; k < address.size(); ++k) {
    const size_t first = 1 + 3 * k;  // 0-based: columns 2-3, 5-6, 8-9
    if (first + 1 >= line.size()) return std::nullopt;
    std::array<char, 2> pair = {line[first], line[first + 1]};
    // True only for the second byte, whose low digit stands in column 6.
    if (perPart && first + 1 == kBlockColumn - 1) pair[1] = blockDigit;
    if (!IsHexDigit(pair[0]) || !IsHexDigit(pair[1])) return std::nullopt;
    const int byte = midi::HexByteAt(std::string_view(pair.data(), pair.size()), 1);
    if (byte > kHighestData) return std::nullopt;
    address[k] = static_cast<uint8_t>(byte);
  }
  return address;
}

std::optional<gs::Address> UserRow::ModuleAddress(char blockDigit) const {
  const auto bytes = Address(blockDigit);
  if (!bytes) return std::nullopt;
  return gs::MakeAddress((*bytes)[0], (*bytes)[1], (*bytes)[2]);
}

// The first matching row wins. A row without an address never matches, since an empty optional is
// unequal to any address.
int UserPage::RowAt(gs::Address address, char blockDigit) const {
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].selectable && rows[r].ModuleAddress(blockDigit) == address)
      return static_cast<int>(r) + 1;
  return 0;
}

UserPage ReadUserPage(const std::vector<std::string>& lines, int count, size_t maxShown) {
  UserPage page;
  std::vector<const std::string*> partLines;
  // A negative count is raised to 0 first; cast to size_t as it is, it would become huge and let
  // every line in.
  const size_t used = std::min(lines.size(), static_cast<size_t>(std::max(count, 0)));
  for (size_t i = 0; i < used; ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '[') break;
    // "d" lines do not count against maxShown, and the loop runs on when the page is full, so
    // those after the last shown line are still found.
    if (!line.empty() && line[0] == 'd')
      partLines.push_back(&line);
    else if (page.shown.size() < maxShown)
      page.shown.push_back(line);
  }
  // Advances only at per-part rows: the second such row takes the second "d" line, however many
  // plain rows lie between.
  size_t nextPartLine = 0;
  for (size_t i = kHeadings; i < page.shown.size(); ++i) {
    UserRow row;
    row.line = page.shown[i];
    row.minimum = midi::HexByteAt(row.line, kMinimumColumn);
    row.maximum = midi::HexByteAt(row.line, kMaximumColumn);
    row.value = DataByte(row.line, kValueColumn);
    row.selectable = row.maximum <= kHighestSelectable;
    row.perPart = row.line.size() >= kBlockColumn && row.line[kBlockColumn - 1] == 'n';
    // Fills every part first, so parts missing from the "d" line keep the starting value.
    row.partValues.fill(row.value);
    if (row.perPart && nextPartLine < partLines.size()) {
      const std::string& values = *partLines[nextPartLine++];
      for (int part = 1; part <= kParts; ++part) {
        const int column = kFirstPartColumn + kPartPitch * (part - 1);
        if (HasPair(values, column))
          row.partValues[static_cast<size_t>(part)] = DataByte(values, column);
      }
    }
    page.rows.push_back(std::move(row));
  }
  return page;
}

}  // namespace tavlo::tools
