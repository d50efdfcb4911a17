#pragma once

#include <string>
#include <string_view>

namespace tavlo::host {

// Text inside the program is CP932 (Shift-JIS) bytes: one byte one column,
// a double-byte character two.
bool IsSjisLeadByte(unsigned char b);
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);
bool IsValidUtf8(std::string_view text);
// A line read from a text file that may be CP932 or UTF-8, as CP932.
std::string ToCp932Detected(std::string_view line);

}  // namespace tavlo::host
