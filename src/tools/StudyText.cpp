/*
 * Helpers for lines laid out as a hex pair plus one separator, where byte n starts at position 3n
 * - 2. An absent "(" gives position 0, so a range that starts at lp + 1 then begins at the first
 * byte without a special case.
 */
#include "tools/StudyText.h"

#include "midi/MessageText.h"

namespace tavlo::tools {

namespace {

void Put(std::string& text, int position, char c) {
  if (position >= 1 && static_cast<size_t>(position) <= text.size())
    text[static_cast<size_t>(position - 1)] = c;
}

}  // namespace

int PositionOf(std::string_view text, char c) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void UpdateChecksum(std::string& text, int rp, int lp) {
  if (rp <= 0 || static_cast<size_t>(rp + 1) >= text.size()) return;
  int sum = 0;
  // In "F0 41 10 42 12(40 15 30 40)00 F7", lp is 15 and rp 27: the bytes at 16, 19, 22 and 25 add
  // up to C5h, and 3B replaces the 00.
  for (int i = lp + 1; i < rp; i += 3) sum += midi::HexByteAt(text, i);
  const std::string pair = midi::HexPair(midi::ExclusiveChecksum(sum));
  for (int k = 0; k < 3; ++k) Put(text, rp + 1 + k, pair[static_cast<size_t>(k)]);
}

void WriteByteBefore(std::string& text, int rp, int value) {
  const std::string pair = midi::HexPair(value);
  Put(text, rp - 2, pair[0]);
  Put(text, rp - 1, pair[1]);
}

void BlankSeparators(std::string& text, int rp, int lp) {
  for (size_t i = 3; i <= text.size(); i += 3)
    if (static_cast<int>(i) != lp && static_cast<int>(i) != rp) text[i - 1] = ' ';
}

std::string ExpandRepeat(const std::string& upper, const StudyHistory& history) {
  if (upper.empty() || upper[0] != 'R') return upper;
  if (upper.size() <= 2) return history[kLastSentSlot];
  const char digit = upper[2];
  int slot = digit >= '0' && digit <= '9' ? digit - '0' : 0;
  if (slot > kLastSentSlot) slot = kLastSentSlot;
  return history[static_cast<size_t>(slot)] + upper.substr(3);
}

}  // namespace tavlo::tools
