#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tavlo::tools {

// The texts of the study window: a typed line of hex pairs whose separator
// places (3, 6, 9 ...) may hold "(" and ")" around the bytes the checksum
// covers; the two characters after ")" receive the checksum. Positions are
// 1-based, as the line is counted on screen.

// 1-based position of the first c in text, 0 when absent.
int PositionOf(std::string_view text, char c);

// When ")" stands at rp and at least two characters follow it: the Roland
// checksum of the bytes after lp ("(", or 0 for the line's start) up to the
// byte before rp, written over the pair after rp as far as the text
// reaches. The text never grows.
void UpdateChecksum(std::string& text, int rp, int lp);

// Writes value as two hex digits over positions rp - 2 and rp - 1 (the byte
// before ")"), leaving out places before the text's start.
void WriteByteBefore(std::string& text, int rp, int value);

// Every separator place but lp and rp becomes a space, so the history shows
// the bytes in groups with only the marks the checksum used.
void BlankSeparators(std::string& text, int rp, int lp);

// The ten history slots: 0-8 shown, 8 the last line sent, 9 the line being
// handled.
using StudyHistory = std::array<std::string, 10>;
inline constexpr int kLastSentSlot = 8, kHandledSlot = 9;

// "R" resends the last line; "R n..." resends slot n with the rest of the
// typed text (from its fourth character) appended. A slot number that is
// not a digit reads as 0; slot 9, the line being handled, means the last
// line sent. Any other line is returned as it stands.
std::string ExpandRepeat(const std::string& upper, const StudyHistory& history);

}  // namespace tavlo::tools
