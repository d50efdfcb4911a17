#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavlo::host {

// Why a file could not be replaced or read. None is success.
enum class FileError {
  None,
  NotRegular,        // a device, FIFO, socket or directory: never replaced or read
  CannotCreate,      // the name or its directory does not exist (a bad file name)
  PermissionDenied,  // not allowed, a read-only place, or a link that is not followed
  NoSpace,           // the disk or a size limit is full
  WriteFailed,       // any other failure while writing, syncing or renaming
  NotFound,          // nothing of that name to read
  CannotRead,        // unreadable, or a read error
  TooLarge,          // above the reader's size limit
};

struct FileResult {
  FileError error = FileError::None;
  std::string message;  // one line naming the file and the reason; empty on success
  std::string path;     // the file it is about; empty on success
  explicit operator bool() const { return error == FileError::None; }
};

// One file of a save and the bytes it is to hold.
struct FileContent {
  std::string path;
  std::string_view bytes;
};

// Replaces every file with its bytes, all or none: each is written to a
// temporary file beside it and synced, and only when every one is complete
// are they renamed into place; a rename that fails puts back the files
// renamed before it. A reader sees the old file or the new one, never half
// of either. Only a regular file (or a missing one) is replaced.
//
// A symbolic link at a name is followed only where the kernel's
// fs.protected_symlinks would follow it for this user: the link is the
// user's own, its directory is not both sticky and world-writable, or the
// directory's owner owns the link. Such a link is written through (the
// path itself is opened, so the kernel resolves it; space is reserved before
// the first byte changes) and stays a link; any other link is refused.
//
// Before writing NAME, this program's temporaries beside it ("NAME.tmpPID-N")
// whose writer no longer runs are removed.
FileResult ReplaceFiles(std::span<const FileContent> files);
FileResult ReplaceFile(const std::string& path, std::string_view bytes);

// The whole of a regular file (a symlink to one counts) of at most maxBytes.
// A FIFO, device or directory is refused without opening it for long, so a
// FIFO or /dev/zero never blocks or fills memory.
FileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

}  // namespace tavlo::host
