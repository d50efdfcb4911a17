/*
 * Words a file error and shows it on row 25: FileErrorReason picks the phrase, and ShowFileError
 * beeps and prints it in reverse red.
 */
#include "console/FileErrorLine.h"

namespace tavlo::console {

namespace {
constexpr std::string_view kLead = "         **Err : ";
constexpr size_t kWidth = 46;
}  // namespace

std::string FileErrorText(std::string_view reason) {
  std::string text = std::string(kLead) + std::string(reason);
  // "Disk full." makes 27 characters with the lead, so 19 blanks follow and cover a longer earlier
  // message. Longer texts are not cut.
  if (text.size() < kWidth) text.append(kWidth - text.size(), ' ');
  return text;
}

std::string_view FileErrorReason(host::FileError error) {
  switch (error) {
    case host::FileError::NoSpace:
      return "Disk full.";
    case host::FileError::WriteFailed:
      return "Write failed.";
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

}  // namespace tavlo::console
