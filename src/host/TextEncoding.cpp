/*
 * Converts text between UTF-8 and CP932 and measures CP932 text by columns. Both directions go
 * through Convert, which differs only in the encoding names and in the rule for stepping over a
 * character iconv refuses. The UTF-8 length check serves both that rule and the validity test, and
 * the detection of a line's encoding rests on the latter. Bad input is never reported to the
 * caller: it comes out as question marks.
 */
#include "host/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace tavlo::host {
namespace {

bool IsSjisTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Length of the UTF-8 sequence starting at text[i] if it is well formed,
// else 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below, since the lambda checks no bounds.
  if (i + length > text.size()) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return length;
}

// How many input bytes one unconvertible character at text[i] takes.
using SkipRule = size_t (*)(std::string_view text, size_t i);

size_t SkipUtf8(std::string_view text, size_t i) {
  // A well-formed character that CP932 lacks gives one "?" for all its bytes; a malformed byte is
  // skipped alone.
  const size_t length = Utf8SequenceLength(text, i);
  return length == 0 ? 1 : length;
}

size_t SkipCp932(std::string_view text, size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  // A lead byte without a valid trail takes only itself, so in 81 20 the space survives.
  if (IsSjisLeadByte(b) && i + 1 < text.size() &&
      IsSjisTrailByte(static_cast<unsigned char>(text[i + 1])))
    return 2;
  return 1;
}

// Converts with iconv; every character it cannot take becomes one "?".
std::string Convert(const char* to, const char* from, std::string_view input, SkipRule skip) {
  std::string out;
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter at all: keep ASCII, mark the rest.
    for (unsigned char c : input) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  out.reserve(input.size() * 3 / 2 + 8);
  char buffer[1024];
  size_t pos = 0;
  while (pos < input.size()) {
    char* in = const_cast<char*>(input.data() + pos);
    size_t inLeft = input.size() - pos;
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Saved at once, because the append may allocate and change errno.
    const int error = errno;
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    // On an error iconv stops at the offending character, so pos then points at it.
    pos = input.size() - inLeft;
    if (result != static_cast<size_t>(-1)) break;
    // The buffer is full: go on from pos with it emptied.
    if (error == E2BIG) continue;
    out.push_back('?');
    if (error != EILSEQ) break;  // EINVAL: a character cut off at the end
    pos += skip(input, pos);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

size_t FittingPrefix(std::string_view text, size_t width) {
  size_t i = 0;
  while (i < text.size()) {
    const bool doubleByte =
        IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    const size_t length = doubleByte ? 2 : 1;
    // Two double-byte characters in width 3: the second would end at 4, so the result is 2.
    if (i + length > width) break;
    i += length;
  }
  return i;
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, SkipUtf8); }

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, SkipCp932);
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ToCp932Detected(std::string_view line) {
  bool high = false;
  for (unsigned char c : line) high = high || c >= 0x80;
  // Pure ASCII is the same in both encodings; high bytes that are not valid UTF-8 are taken as
  // CP932 and returned unchanged.
  if (high && IsValidUtf8(line)) return Utf8ToCp932(line);
  return std::string(line);
}

}  // namespace tavlo::host
