/*
 * Keeps the switch text as one field of fixed length and answers look-ups in it by scanning afresh
 * each time. The constructor builds the field, after which lines can be appended or the whole
 * replaced; both raise the version, so what was read from the field earlier can be known to be out
 * of date. A look-up leaves its values in three shared fields that the next look-up overwrites, so
 * they must be read or copied before another search.
 */
#include "app/Options.h"

#include <climits>

#include "host/TextEncoding.h"

namespace tavlo::app {

namespace {

// Upper-cases single-byte a-z; the second byte of a double-byte character
// may look like a letter and is left alone.
std::string UpperCaseSingleBytes(std::string text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Skips the second byte too: in the pair 83h 61h the 61h is half of a character, not the
    // letter "a".
    if (host::IsSjisLeadByte(byte)) {
      ++i;
    } else if (byte >= 'a' && byte <= 'z') {
      text[i] = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return text;
}

// Cuts or pads to five characters: "12" becomes "12" and three spaces, "1234567" becomes "12345".
std::string ValueField(std::string_view text) {
  std::string field(text.substr(0, Options::kValueLength));
  field.resize(Options::kValueLength, ' ');
  return field;
}

}  // namespace

Options::Options(std::string_view commandLineTail, const std::optional<std::string>& environment) {
  std::string tail = host::ToCp932Detected(commandLineTail);
  const std::size_t first = tail.find_first_not_of(" \t");
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  std::string text = UpperCaseSingleBytes(std::move(tail));
  if (environment) text += host::ToCp932Detected(*environment);
  optionString_ = FixField(std::move(text));
  optionValues_.fill(ValueField(""));
}

// Text beyond 128 characters is dropped from the end, so the part added last is lost first.
std::string Options::FixField(std::string text) {
  text.resize(kFieldLength, ' ');
  return text;
}

int Options::FindOption(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // The caller's name is the first value field; the other two start empty
  // so that no value of an earlier look-up is taken for this switch.
  optionValues_[0] = ValueField(name);
  optionValues_[1] = ValueField("");
  optionValues_[2] = ValueField("");
  const std::size_t at = optionString_.find(name);
  if (at == std::string::npos) return 0;
  const int found = static_cast<int>(at) + 1;

  // Positions are 1-based, as the field is described.
  int start = 0;
  int count = 0;
  // Starts behind a two-character name. With "/C:1 2" at position 1, the ":" at 3 sets start to 4,
  // the space at 5 stores "1", and the space at 7 stores "2".
  for (int i = found + 2; i <= static_cast<int>(kFieldLength); ++i) {
    const char c = optionString_[i - 1];
    if (c == ':') {
      start = i + 1;
    } else if (c == ' ') {
      // A space before any ":" means the switch has no values, so field 1 keeps the name.
      if (start == 0) break;
      if (++count > 3) break;
      optionValues_[count - 1] =
          ValueField(std::string_view(optionString_).substr(start - 1, i - start));
      start = i + 1;
    } else if (c == '/') {
      break;
    }
  }
  return found;
}

void Options::AppendLine(std::string_view line) {
  // Both must match: if the field was replaced since, the same line is appended again.
  if (appendedLine_ == line && optionString_ == fieldAfterAppend_) return;
  std::string text = optionString_;
  const std::size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  text += line;
  optionString_ = FixField(std::move(text));
  ++version_;
  appendedLine_ = std::string(line);
  fieldAfterAppend_ = optionString_;
}

void Options::SetOptionString(std::string_view text) {
  optionString_ = FixField(std::string(text));
  ++version_;
}

int Options::Number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  long long value = 0;
  auto clamp = [](long long v) {
    return static_cast<int>(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
  };
  if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
    for (i += 2; i < text.size(); ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        break;
      }
      value = value * 16 + digit;
      // Stops before more digits could overflow the wider type.
      if (value > INT_MAX) return INT_MAX;
    }
    return clamp(value);
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // One past INT_MAX is let through so that "-2147483648" still reads exactly; anything larger
    // is clamped below.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  return clamp(negative ? -value : value);
}

}  // namespace tavlo::app
