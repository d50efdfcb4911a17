#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/HostAccess.h"
#include "params/ParameterModel.h"

namespace tavlo::app {

// What LoadConfiguration fills. The app owns every target; the two
// callbacks let the loader append the switch line and send the start-up
// message without knowing the option or send objects.
struct ConfigurationTargets {
  params::NameTables& names;
  int& largeStep;
  std::string& docDefault;
  std::string& viewerCommand;
  std::function<void(const std::string&)> appendOptionLine = {};
  // Receives the "SendMs" message text (with its closing space); not
  // called while a resident player is present.
  std::function<void(const std::string&)> sendMessage = {};
  bool playerResident = false;
};

// The configuration file tavlo.ini: where it is, its loader and its
// section reader. Every call opens, reads and closes the file.
class Configuration {
 public:
  static constexpr std::size_t kDrumKitListSize = 11;

  // tavloIni: the value of TAVLOINI. When given, the file is exactly that
  // prefix + "tavlo.ini"; otherwise the first existing file of fallbacks
  // (by default the standard locations). Files are read through host.
  explicit Configuration(std::optional<std::string> tavloIni,
                         const host::HostAccess& host = host::HostAccess::System());
  Configuration(std::optional<std::string> tavloIni, std::vector<std::string> fallbacks,
                const host::HostAccess& host = host::HostAccess::System());

  // ./tavlo.ini, the user's configuration directory, the installed copy,
  // the source tree's copy.
  static std::vector<std::string> StandardLocations(const host::HostAccess& host);

  // The file the next call reads (the first fallback when none exists).
  std::string Path() const;
  // What to do when Path() cannot be read, in a few words.
  std::string MissingHint() const;

  // Reads the whole file into targets. A failure (missing, not a regular
  // file, too large, a read error) names the file and the reason: the
  // caller then ends the program ("Error:[TAVLO.INI] File not found.",
  // status 255).
  host::FileResult LoadConfiguration(ConfigurationTargets& targets) const;

  // Reads the lines of the section whose header begins with "[" + name into
  // lines (the caller chose its size) and returns how many it counted; a
  // header that ends the section stays in the entry after the last line.
  // -1 when the file cannot be opened.
  int GetSectionLines(std::string_view name, std::vector<std::string>& lines) const;

  // The key=value lines of the [host] section (output selection), spaces
  // around key and value removed, in file order. Empty without a file.
  std::vector<std::pair<std::string, std::string>> GetHostSettings() const;

  // The same readers on a file's lines, as TextLines gives them.
  static std::vector<std::string> TextLines(std::string_view bytes, bool asCp932);
  static void LoadLines(const std::vector<std::string>& file, ConfigurationTargets& targets);
  static int SectionLines(const std::vector<std::string>& file, std::string_view name,
                          std::vector<std::string>& lines);
  static std::vector<std::pair<std::string, std::string>> HostSettings(
      const std::vector<std::string>& lines);

 private:
  std::optional<std::vector<std::string>> ReadLines(bool asCp932,
                                                    host::FileResult* result = nullptr) const;

  std::optional<std::string> tavloIni_;
  std::vector<std::string> fallbacks_;
  const host::HostAccess& host_;
};

}  // namespace tavlo::app
