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

inline constexpr std::string_view kBadFileName = "Bad file name.";
inline constexpr std::string_view kFileTooShort = "File too short.";

}  // namespace tavlo::console
