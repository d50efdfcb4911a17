/*
 * Answers the default host queries from the real environment and file system. The methods are
 * virtual and keep no state of their own, so one shared object from System serves every caller.
 */
#include "host/HostAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tavlo::host {

std::optional<std::string> HostAccess::GetEnv(const std::string& name) const {
  // Copied at once, since a later change to the environment may invalidate the pointer getenv
  // returns.
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

FileResult HostAccess::ReadFile(const std::string& path, std::string& bytes,
                                std::size_t maxBytes) const {
  return ReadRegularFile(path, maxBytes, bytes);
}

bool HostAccess::IsRegularFile(const std::string& path) const {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string HostAccess::CurrentDirectory() const {
  // A path that does not fit in 4096 bytes with its ending NUL makes getcwd fail, and "." stands
  // in for it.
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

const HostAccess& HostAccess::System() {
  // Built on the first call; C++ makes that initialisation happen once even with several threads.
  static const HostAccess host;
  return host;
}

}  // namespace tavlo::host
