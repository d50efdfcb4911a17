#pragma once

#include <string>
#include <string_view>

#include "console/Console.h"
#include "host/AtomicFile.h"

namespace tavlo::console {

// The row-25 error of the file commands: "         **Err : " and the reason,
// padded to 46 columns ("Bad file name." when a name cannot be created).
std::string FileErrorText(std::string_view reason);
// The reason a failed replace or read gives the user.
std::string_view FileErrorReason(host::FileError error);

// One beep; the cursor hidden at row 25, column 7; the text in colour pair
// (0, 4). The message stays until something else overwrites row 25.
void ShowFileError(Console& console, std::string_view reason);
inline void ShowFileError(Console& console, host::FileError error) {
  ShowFileError(console, FileErrorReason(error));
}
// The same naming the file that failed ("song.def: Permission denied."),
// its name cut to what row 25 has room for.
void ShowFileError(Console& console, const host::FileResult& result);

// What a file command did, in the same place and width without a beep:
// the command's name right-aligned before " : " ("          Load : ") and
// the text, in cyan.
std::string FileNoteText(std::string_view command, std::string_view note);
void ShowFileNote(Console& console, std::string_view command, std::string_view note);

// How a name from the file system shows on the screen: CP932, "?" for what
// CP932 cannot show.
std::string ScreenName(std::string_view hostName);

inline constexpr std::string_view kBadFileName = "Bad file name.";
inline constexpr std::string_view kFileTooShort = "File too short.";
inline constexpr std::string_view kFileNotFound = "File not found.";
inline constexpr std::string_view kNotSettingsFile = "Not a settings file.";
inline constexpr std::string_view kNotGsdFile = "Not a GSD file.";
inline constexpr std::string_view kNotSetupFile = "Not a setup file.";

}  // namespace tavlo::console
