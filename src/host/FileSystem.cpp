/*
 * Cuts text into lines, reads slices of files and works out the configuration and data
 * directories. The functions keep no shared state and report trouble through their results:
 * nullopt, an empty string or a fallback path. File checks use the error_code overloads, so a path
 * that cannot be examined counts as absent instead of throwing.
 */
#include "host/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tavlo::host {

std::vector<std::string> SplitTextLines(std::string_view text) {
  if (const auto end = text.find('\x1A'); end != std::string_view::npos) text = text.substr(0, end);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty text gives no lines and a final LF adds no empty one, while "a\n\nb" gives "a", "" and
  // "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = last ? text.size() : end + 1;
  }
  return lines;
}

std::optional<std::string> ReadBytesAt(const std::string& path, uint64_t offset, size_t count) {
  std::error_code error;
  // Checked before opening, because opening a FIFO could block.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes(count, '\0');
  // A failed seek gives an empty string, not nullopt: the file was there but had nothing at that
  // offset.
  if (!file.seekg(static_cast<std::streamoff>(offset))) return std::string();
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  // Cuts off the zero filling that a short read leaves behind.
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

std::string UserConfigDirectory(const std::optional<std::string>& xdgConfigHome,
                                const std::optional<std::string>& home) {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/') {
    std::string directory = *xdgConfigHome;
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
  }
  if (home && !home->empty()) {
    // Unlike the loop above, this one may strip the last slash too: a home of "/" becomes empty
    // and gives "/.config", not "//.config".
    std::string directory = *home;
    while (!directory.empty() && directory.back() == '/') directory.pop_back();
    return directory + "/.config";
  }
  return {};
}

std::string InstalledDataDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // lexically_normal folds ".." by text alone, so the disk is first asked in the check below.
    const std::filesystem::path beside =
        (program.parent_path() / TAVLO_DATA_FROM_BINARY).lexically_normal();
    if (std::filesystem::is_directory(beside, error)) {
      std::string directory = beside.string();
      while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
      return directory;
    }
  }
  return TAVLO_DATA_DIR;
}

std::string SourceDataDirectory() { return TAVLO_SOURCE_DATA_DIR; }

}  // namespace tavlo::host
