#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/AtomicFile.h"

namespace tavlo::host {

// The program's one door to the host's environment and files. The machine
// holds it; the command line, read before the machine exists, uses the same
// one. Tests and fuzzers put their own in its place.
class HostAccess {
 public:
  // Far above any real configuration file or key script: a larger one is
  // broken, or a device that never ends.
  static constexpr std::size_t kTextFileLimit = 16 * 1024 * 1024;

  virtual ~HostAccess() = default;
  virtual std::optional<std::string> GetEnv(const std::string& name) const;
  // The whole of a regular file of at most maxBytes (see ReadRegularFile).
  virtual FileResult ReadFile(const std::string& path, std::string& bytes,
                              std::size_t maxBytes = kTextFileLimit) const;
  // True when path names a regular file (or a link to one).
  virtual bool IsRegularFile(const std::string& path) const;
  virtual std::string CurrentDirectory() const;

  // The real host.
  static const HostAccess& System();
};

}  // namespace tavlo::host
