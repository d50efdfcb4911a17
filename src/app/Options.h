#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlo::app {

// The switch text of the program and the look-up every part uses.
//
// optionString is a fixed field of 128 characters: the command-line tail
// (leading blanks removed, single-byte a-z upper-cased) followed directly by
// the TAVLO environment value as typed, and later the switch line of the
// configuration file. Switches are found by a plain, case-sensitive
// substring search, so lower-case switches work only on the command line.
class Options {
 public:
  static constexpr std::size_t kFieldLength = 128;
  static constexpr std::size_t kValueLength = 5;

  // Both texts may arrive as UTF-8 (host locale) or CP932; they are kept
  // as CP932 so that columns count as on the original screen.
  Options(std::string_view commandLineTail, const std::optional<std::string>& environment);

  // The 1-based position of the first occurrence of name (trailing spaces
  // ignored) in optionString, or 0. When found, value field 1 starts as the
  // name itself and the values after a ":" overwrite fields 1-3.
  int FindOption(std::string_view name);

  // Value field 0-2 of the last FindOption: 5 characters, space padded.
  const std::string& Value(int index) const { return optionValues_.at(index); }

  // Strips the trailing spaces of the field, then appends line directly.
  // Every Reset reads the configuration again and hands in the same line:
  // appending it to the field it already made would end a value at the
  // field's end with the line's "/" instead of a space ("/C:1 2/C:1 2"
  // loses the 2), so that repeat leaves the field alone.
  void AppendLine(std::string_view line);
  // Replaces the whole field (the OP command).
  void SetOptionString(std::string_view text);
  const std::string& OptionString() const { return optionString_; }
  // Goes up each time the field changes: what is read from it once holds
  // until then.
  uint64_t Version() const { return version_; }

  // The lenient number reader of switches and files, as BASIC's VAL reads
  // an integer: leading blanks, an optional sign, then decimal digits, or
  // "&H" followed by hexadecimal digits; reading stops at the first other
  // character and text without digits reads 0. Results are clamped to int.
  static int Number(std::string_view text);

 private:
  static std::string FixField(std::string text);

  std::string optionString_;
  uint64_t version_ = 0;
  std::array<std::string, 3> optionValues_;
  // The last line appended and the field it made.
  std::optional<std::string> appendedLine_;
  std::string fieldAfterAppend_;
};

}  // namespace tavlo::app
