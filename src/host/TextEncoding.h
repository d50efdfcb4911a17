#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlo::host {

// Text inside the program is CP932 (Shift-JIS) bytes: one byte one column,
// a double-byte character two.
bool IsSjisLeadByte(unsigned char b);
// Byte length of the longest prefix of CP932 text that fits in width
// columns without splitting a double-byte character.
size_t FittingPrefix(std::string_view text, size_t width);
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);
bool IsValidUtf8(std::string_view text);
// A line read from a text file that may be CP932 or UTF-8, as CP932.
std::string ToCp932Detected(std::string_view line);

}  // namespace tavlo::host
