/*
 * Finds files by name through the POSIX directory calls. FileWithExtension tries the exact name
 * first and only then searches what ListFiles returns, which picks its entries with
 * EndsWithIgnoringCase. Nothing is cached between calls, but relative paths depend on the working
 * directory, which ChangeDirectory sets for the whole process.
 */
#include "host/Directory.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tavlo::host {

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(a) == lower(b);
  });
}

std::optional<std::vector<std::string>> ListFiles(const std::string& directory,
                                                  std::string_view extension) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  const int dirFd = ::dirfd(dir);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !EndsWithIgnoringCase(name, extension)) continue;
    bool directoryEntry = entry->d_type == DT_DIR;
    // Some file systems give no type, and a link's entry does not tell what it points to, so
    // fstatat follows it. A dangling link fails there and is listed as a file.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info {};
      directoryEntry = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    if (!directoryEntry) names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileWithExtension(const std::string& base, std::string_view extension) {
  std::string exact = base + std::string(extension);
  struct stat info {};
  // With lstat a dangling link of the exact name still counts as existing.
  if (::lstat(exact.c_str(), &info) == 0) return exact;
  const size_t slash = base.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  const std::string_view stem = std::string_view(base).substr(directory.size());
  if (stem.empty()) return exact;
  const auto names = ListFiles(directory.empty() ? "." : directory, extension);
  if (!names) return exact;
  // The stem must match in case; the length check keeps "SONG2.SET" (9) from matching "SONG" and
  // ".set" (4 + 4). Of several matches the first in byte order wins, "SONG.SET" before "SONG.Set".
  for (const std::string& name : *names)
    if (name.size() == stem.size() + extension.size() && name.starts_with(stem))
      return directory + name;
  return exact;
}

bool ChangeDirectory(const std::string& path) {
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return {};
}

}  // namespace tavlo::host
