/*
 * Builds and prints the one-line messages that file commands leave on row 25: an error with a
 * beep, or a note without one. An error code or a FileResult is first turned into a reason text,
 * the result's file name is converted for the screen and shortened, and both end in the
 * ShowFileError that takes plain text. The text builders pad to a common width, so that a short
 * message also wipes the padded one before it.
 */
#include "console/FileErrorLine.h"

#include <algorithm>

#include "host/TextEncoding.h"

namespace tavlo::console {

namespace {
constexpr std::string_view kLead = "         **Err : ";
constexpr size_t kNoteLead = 14;  // to the " : " of the error's lead
constexpr size_t kWidth = 46;
// The lead (17), a name of 36, ": " (2) and "Not a regular file." (19) make 74 columns, which from
// column 7 end exactly at column 80. A longer lead or reason needs a smaller value here.
constexpr size_t kLongestName = 36;  // with the lead and the longest reason, within row 25
}  // namespace

std::string FileErrorText(std::string_view reason) {
  std::string text = std::string(kLead) + std::string(reason);
  if (text.size() < kWidth) text.append(kWidth - text.size(), ' ');
  return text;
}

std::string FileNoteText(std::string_view command, std::string_view note) {
  // The min keeps the unsigned subtraction from wrapping when command is longer than 14; it then
  // gets no indent. "Load" gets 10 spaces.
  std::string text(kNoteLead - std::min(kNoteLead, command.size()), ' ');
  text += std::string(command) + " : " + std::string(note);
  if (text.size() < kWidth) text.append(kWidth - text.size(), ' ');
  return text;
}

void ShowFileNote(Console& console, std::string_view command, std::string_view note) {
  console.LocateRowColumn(25, 7, false);
  console.SetColourPair(0, kCyan);
  console.Print(FileNoteText(command, note));
}

std::string_view FileErrorReason(host::FileError error) {
  switch (error) {
    case host::FileError::PermissionDenied:
      return "Permission denied.";
    case host::FileError::NotRegular:
      return "Not a regular file.";
    case host::FileError::NoSpace:
      return "Disk full.";
    case host::FileError::WriteFailed:
      return "Write failed.";
    case host::FileError::NotFound:
      return kFileNotFound;
    case host::FileError::CannotRead:
      return "Read failed.";
    case host::FileError::TooLarge:
      return "File too large.";
    default:
      return kBadFileName;
  }
}

void ShowFileError(Console& console, std::string_view reason) {
  console.Beep();
  console.LocateRowColumn(25, 7, false);
  console.SetColourPair(0, kRed);
  console.Print(FileErrorText(reason));
}

std::string ScreenName(std::string_view hostName) {
  if (std::all_of(hostName.begin(), hostName.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::string(hostName);
  // Bytes that are not UTF-8 cannot be converted, so below each one above 127 becomes a "?" and
  // ASCII stays.
  if (host::IsValidUtf8(hostName)) return host::Utf8ToCp932(hostName);
  std::string shown;
  for (const char c : hostName) shown += (c & 0x80) ? '?' : c;
  return shown;
}

void ShowFileError(Console& console, const host::FileResult& result) {
  const std::string_view reason = FileErrorReason(result.error);
  if (result.path.empty()) return ShowFileError(console, reason);
  const size_t slash = result.path.rfind('/');
  std::string name =
      ScreenName(slash == std::string::npos ? result.path : result.path.substr(slash + 1));
  // Cut at a character boundary: a lead byte takes its trail byte along.
  if (name.size() > kLongestName)
    name = name.substr(0, host::FittingPrefix(name, kLongestName - 2)) + "..";
  ShowFileError(console, name + ": " + std::string(reason));
}

}  // namespace tavlo::console
