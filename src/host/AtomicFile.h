#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavlo::host {

// Why a file could not be replaced or read. None is success.
enum class FileError {
  None,
  NotRegular,    // a device, FIFO, socket or directory: never replaced or read
  CannotCreate,  // the name or its directory cannot be written (a bad file name)
  NoSpace,       // the disk or a size limit is full
  WriteFailed,   // any other failure while writing, syncing or renaming
  CannotRead,    // missing, unreadable, or a read error
  TooLarge,      // above the reader's size limit
};

struct FileResult {
  FileError error = FileError::None;
  std::string message;  // one line naming the file and the reason; empty on success
  explicit operator bool() const { return error == FileError::None; }
};

// Replaces path with bytes so that a reader sees the old file or the new one,
// never half of either: the bytes go to a temporary file beside the target,
// are synced, and the temporary is renamed over it. A symlink is followed and
// its target replaced. Only a regular file (or a missing one) is replaced;
// anything else is refused. On failure the old file is left as it was and the
// temporary is removed.
FileResult ReplaceFile(const std::string& path, std::string_view bytes);

// The whole of a regular file (a symlink to one counts) of at most maxBytes.
// A FIFO, device or directory is refused without opening it for long, so a
// FIFO or /dev/zero never blocks or fills memory.
FileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

}  // namespace tavlo::host
