#include "host/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <vector>

namespace tavlo::host {
namespace {

FileError ErrorOf(int code, FileError otherwise) {
  switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
      return FileError::PermissionDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return FileError::NoSpace;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return otherwise == FileError::CannotRead ? FileError::NotFound : FileError::CannotCreate;
    default:
      return otherwise;
  }
}

FileResult Failure(FileError error, const std::string& path, const std::string& what, int code) {
  return {error, path + ": " + what + (code != 0 ? std::string(": ") + std::strerror(code) : ""),
          path};
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// What fs.protected_symlinks lets this user follow: a link outside a sticky
// world-writable directory, one of the user's own, or one whose owner owns
// the directory.
bool MayFollow(const std::string& path, const struct stat& link) {
  struct stat directory {};
  if (::stat(DirectoryOf(path).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || directory.st_uid == link.st_uid;
}

// "NAME.tmpPID-N" beside path whose PID no longer runs: left by a save that
// was killed. Only the user's own regular files are removed.
void RemoveStaleTemporaries(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const std::string prefix = NameOf(path) + ".tmp";
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) continue;
    if (!std::all_of(rest.begin(), rest.begin() + static_cast<long>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t writer = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    if (writer <= 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // it still runs (or is not ours)
    stale.emplace_back(name);
  }
  ::closedir(listing);
  for (const std::string& name : stale) {
    const std::string file = (directory.ends_with('/') ? directory : directory + "/") + name;
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
      ::unlink(file.c_str());
  }
}

// One file of a save on its way: its temporary written, or the file a
// followed link names opened.
struct Pending {
  std::string path;
  std::string_view bytes;
  bool throughLink = false;
  int fd = -1;            // through a link: the file it names
  std::string temporary;  // otherwise: the complete new file beside path
  std::string backup;     // the old file while the renames run
  bool existed = false;
  bool renamed = false;
};

FileResult OpenThroughLink(Pending& file, const struct stat& link) {
  if (!MayFollow(file.path, link))
    return {FileError::PermissionDenied,
            file.path + ": a link of another user in a shared sticky directory, not followed",
            file.path};
  struct stat target {};
  if (::stat(file.path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
    return {FileError::NotRegular, file.path + ": " + KindOf(target.st_mode) + ", not replaced",
            file.path};
  // The path itself: the kernel follows the link with its own checks.
  file.fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file.fd < 0)
    return Failure(ErrorOf(errno, FileError::WriteFailed), file.path, "cannot open", errno);
  if (::fstat(file.fd, &target) != 0 || !S_ISREG(target.st_mode))
    return {FileError::NotRegular, file.path + ": " + KindOf(target.st_mode) + ", not replaced",
            file.path};
  file.throughLink = true;
  // With the space reserved, writing the bytes later cannot find the disk full.
  if (!file.bytes.empty() &&
      ::fallocate(file.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(file.bytes.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
    return Failure(FileError::NoSpace, file.path, "cannot write", errno);
  return {};
}

FileResult WriteTemporary(Pending& file, mode_t mode) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    file.temporary =
        file.path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int code = errno;
    file.temporary.clear();
    return Failure(ErrorOf(code, FileError::CannotCreate), file.path, "cannot create", code);
  }
  int code = 0;
  bool ok = WriteAll(fd, file.bytes, code);
  // A new file gets the usual permissions (the umask applied at open); a
  // replaced one keeps its own.
  if (ok && file.existed && ::fchmod(fd, mode) != 0) {
    code = errno;
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    code = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    code = errno;
    ok = false;
  }
  if (!ok) return Failure(ErrorOf(code, FileError::WriteFailed), file.path, "cannot write", code);
  return {};
}

FileResult Prepare(Pending& file) {
  if (file.path.empty()) return {FileError::CannotCreate, "empty file name", file.path};
  RemoveStaleTemporaries(file.path);
  struct stat info {};
  mode_t mode = 0666;
  if (::lstat(file.path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return OpenThroughLink(file, info);
    if (!S_ISREG(info.st_mode))
      return {FileError::NotRegular, file.path + ": " + KindOf(info.st_mode) + ", not replaced",
              file.path};
    file.existed = true;
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Failure(ErrorOf(errno, FileError::CannotCreate), file.path, "cannot create", errno);
  }
  return WriteTemporary(file, mode);
}

// Puts back what the renames so far replaced.
void RollBack(std::vector<Pending>& files) {
  for (Pending& file : files) {
    if (!file.renamed) continue;
    if (!file.backup.empty())
      ::rename(file.backup.c_str(), file.path.c_str());
    else if (!file.existed)
      ::unlink(file.path.c_str());
    file.backup.clear();
  }
}

FileResult Commit(std::vector<Pending>& files) {
  for (Pending& file : files) {
    if (file.throughLink || !file.existed) continue;
    // A second name for the old file, for the way back; where the file
    // system has no hard links there is none.
    const std::string backup = file.path + ".tmp" + std::to_string(::getpid()) + "-old";
    ::unlink(backup.c_str());
    if (::link(file.path.c_str(), backup.c_str()) == 0) file.backup = backup;
  }
  for (Pending& file : files) {
    if (file.throughLink) continue;
    if (::rename(file.temporary.c_str(), file.path.c_str()) != 0) {
      const int code = errno;
      RollBack(files);
      return Failure(ErrorOf(code, FileError::WriteFailed), file.path, "cannot write", code);
    }
    file.renamed = true;
    file.temporary.clear();
  }
  for (Pending& file : files) {
    if (!file.throughLink) continue;
    int code = 0;
    bool ok = ::lseek(file.fd, 0, SEEK_SET) == 0 && WriteAll(file.fd, file.bytes, code);
    if (ok && ::ftruncate(file.fd, static_cast<off_t>(file.bytes.size())) != 0) ok = false;
    if (ok && ::fsync(file.fd) != 0) ok = false;
    if (!ok) {
      if (code == 0) code = errno;
      RollBack(files);
      return Failure(ErrorOf(code, FileError::WriteFailed), file.path, "cannot write", code);
    }
  }
  return {};
}

}  // namespace

FileResult ReplaceFiles(std::span<const FileContent> contents) {
  // A write past RLIMIT_FSIZE must fail as an error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<Pending> files;
  for (const FileContent& content : contents) {
    Pending& file = files.emplace_back();
    file.path = content.path;
    file.bytes = content.bytes;
  }
  FileResult result;
  for (Pending& file : files)
    if (result = Prepare(file); !result) break;
  if (result) result = Commit(files);
  std::set<std::string> directories;
  for (Pending& file : files) {
    if (file.fd >= 0) ::close(file.fd);
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    if (!file.backup.empty()) ::unlink(file.backup.c_str());
    if (file.renamed) directories.insert(DirectoryOf(file.path));
  }
  if (!result) return result;
  // Make the renames themselves durable.
  for (const std::string& directory : directories) {
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
      ::fsync(directoryFd);
      ::close(directoryFd);
    }
  }
  return {};
}

FileResult ReplaceFile(const std::string& path, std::string_view bytes) {
  const FileContent file{path, bytes};
  return ReplaceFiles(std::span(&file, 1));
}

FileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK: opening a FIFO must not wait for a writer; the type is
  // checked on the open descriptor, so the file cannot change in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(ErrorOf(errno, FileError::CannotRead), path, "cannot open", errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return Failure(FileError::CannotRead, path, "cannot read", code);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return {FileError::NotRegular, path + ": " + KindOf(info.st_mode) + ", not read", path};
  }
  if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return {FileError::TooLarge, path + ": larger than " + std::to_string(maxBytes) + " bytes",
            path};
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
    return {FileError::TooLarge, path + ": larger than " + std::to_string(maxBytes) + " bytes",
            path};
  }
  return {};
}

}  // namespace tavlo::host
