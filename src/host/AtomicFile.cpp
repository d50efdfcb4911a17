/*
 * Replaces and reads whole files through POSIX calls, reporting each failure as a kind plus a
 * one-line message. A replacement resolves symlinks, writes and syncs a temporary beside the real
 * target, and only then renames it into place, so the rename is the single step at which the new
 * content appears. Reading opens first and judges the type and size on the open descriptor, then
 * reads until the end or one byte past the limit.
 */
#include "host/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace tavlo::host {
namespace {

// A code of 0 leaves out the system's reason, giving just the path and what failed.
FileResult Failure(FileError error, const std::string& path, const std::string& what, int code) {
  return {error, path + ": " + what + (code != 0 ? std::string(": ") + std::strerror(code) : "")};
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// EFBIG, which a write past the process's file size limit gives, counts as lack of space like a
// full disk or an exceeded quota.
FileError WriteErrorOf(int code) {
  return (code == ENOSPC || code == EFBIG || code == EDQUOT) ? FileError::NoSpace
                                                             : FileError::WriteFailed;
}

// The file a write to path really changes: a symlink's target, resolved
// link by link (a dangling link names the file it would create).
std::string ResolveTarget(const std::string& path) {
  // Needed because rename replaces a symlink itself, not the file it points to. The limit of 40
  // ends a circle of links; the name returned is then still a link, and the caller's stat fails on
  // it.
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length <= 0) return current;
    link.resize(static_cast<size_t>(length));
    // A relative link counts from the directory holding the link: /a/b/x pointing to ../c becomes
    // /a/b/../c.
    if (link.front() != '/') {
      const auto slash = current.rfind('/');
      if (slash != std::string::npos) link = current.substr(0, slash + 1) + link;
    }
    current = link;
  }
  return current;
}

// One write may take only part of the bytes, so the rest is offered again until none is left.
// Empty input succeeds at once and yields an empty file.
bool WriteAll(int fd, std::string_view bytes, int& code) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      code = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

FileResult ReplaceFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return {FileError::CannotCreate, "empty file name"};
  const std::string target = ResolveTarget(path);
  struct stat info {};
  mode_t mode = 0666;
  bool existed = false;
  if (::stat(target.c_str(), &info) == 0) {
    existed = true;
    if (!S_ISREG(info.st_mode))
      return {FileError::NotRegular, path + ": " + KindOf(info.st_mode) + ", not replaced"};
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Failure(FileError::CannotCreate, path, "cannot create", errno);
  }

  // A write past RLIMIT_FSIZE must fail as an error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Built from the target's own path so that both names share a directory, since rename cannot
    // cross file systems. O_EXCL refuses a name already in use; only that error moves on to the
    // next number.
    temporary = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Failure(FileError::CannotCreate, path, "cannot create", errno);

  int code = 0;
  bool ok = WriteAll(fd, bytes, code);
  // A new file gets the usual permissions (the umask applied at open); a
  // replaced one keeps its own.
  if (ok && existed && ::fchmod(fd, mode) != 0) {
    code = errno;
    ok = false;
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  if (ok && ::fsync(fd) != 0) {
    code = errno;
    ok = false;
  }
  // The descriptor is closed even after a failure, but code then keeps the earlier error.
  if (::close(fd) != 0 && ok) {
    code = errno;
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    code = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return Failure(WriteErrorOf(code), path, "cannot write", code);
  }
  // Make the rename itself durable.
  const auto slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  // The new file is already in place, so a failure to open or sync the directory is not reported.
  const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd >= 0) {
    ::fsync(directoryFd);
    ::close(directoryFd);
  }
  return {};
}

FileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK: opening a FIFO must not wait for a writer; the type is
  // checked on the open descriptor, so the file cannot change in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(FileError::CannotRead, path, "cannot open", errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first, because close may overwrite errno.
    const int code = errno;
    ::close(fd);
    return Failure(FileError::CannotRead, path, "cannot read", code);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return {FileError::NotRegular, path + ": " + KindOf(info.st_mode) + ", not read"};
  }
  if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return {FileError::TooLarge, path + ": larger than " + std::to_string(maxBytes) + " bytes"};
  }
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (true) {
    if (done == bytes.size()) {
      // The file may have grown since fstat: read on, within the limit.
      if (bytes.size() >= maxBytes + 1) break;
      bytes.resize(std::min(maxBytes + 1, bytes.size() + 65536));
    }
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      const int code = errno;
      ::close(fd);
      bytes.clear();
      return Failure(FileError::CannotRead, path, "cannot read", code);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(done);
  if (done > maxBytes) {
    bytes.clear();
    return {FileError::TooLarge, path + ": larger than " + std::to_string(maxBytes) + " bytes"};
  }
  return {};
}

}  // namespace tavlo::host
