#include "app/Configuration.h"

#include <algorithm>

#include "app/Options.h"
#include "host/FileSystem.h"
#include "host/TextEncoding.h"
#include "midi/MessageText.h"

namespace tavlo::app {

namespace {

// More kit variation records than this in the count line is a broken file,
// not a reason to allocate without limit.
constexpr int kMaximumKitVariationCount = 4096;

bool IsHeader(std::string_view line) { return !line.empty() && line.front() == '['; }
bool IsComment(std::string_view line) { return !line.empty() && line.front() == ';'; }

// Columns are 1-based; a column past the end of the line reads as empty.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t count) {
  if (first > line.size()) return {};
  return line.substr(first - 1, count);
}
std::string_view From(std::string_view line, std::size_t first) {
  return Columns(line, first, std::string_view::npos);
}

std::string TrimTrailingSpaces(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : text.substr(0, last + 1));
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Cut or padded to width columns; a double-byte character that would be
// split at the cut becomes a space.
std::string FixedWidth(std::string_view text, std::size_t width) {
  std::string result;
  for (std::size_t i = 0; i < text.size() && result.size() < width;) {
    const bool doubleByte =
        host::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    const std::size_t length = doubleByte ? 2 : 1;
    if (result.size() + length > width) break;
    result.append(text.substr(i, length));
    i += length;
  }
  result.resize(width, ' ');
  return result;
}

// The lines of the file in the order the loader reads them. The loader's
// read skips comments, except that a comment on the file's last line is
// returned as that line.
class LineReader {
 public:
  explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) {}
  bool More() const { return next_ < lines_.size(); }
  std::string Read() { return lines_[next_++]; }
  std::string ReadSkippingComments() {
    std::string line = Read();
    while (IsComment(line) && More()) line = Read();
    return line;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

void ReadToneName(const std::string& line, params::NameTables& names) {
  const int program = Options::Number(Columns(line, 5, 3));
  if (program < 1 || program > 128) return;
  const std::string_view bank = Columns(line, 1, 3);
  if (bank == "000") {
    names.toneNames000[program] = std::string(From(line, 9));
  } else if (bank == "127") {
    names.toneNames127[program] = std::string(From(line, 9));
  }
}

void ReadDrumNote(std::string line, params::NameTables& names) {
  const int note = Options::Number(Columns(line, 5, 3));
  if (note >= 0 && note < static_cast<int>(names.drumNoteNames.size()))
    names.drumNoteNames[note] = TrimTrailingSpaces(Columns(line, 9, 15));
  // One byte per line, so the strings stay aligned with the file's notes.
  if (line.size() < 36) line.resize(36, ' ');
  names.kitLevel.push_back(static_cast<char>(midi::HexByteAt(line, 26)));
  names.kitPan.push_back(static_cast<char>(midi::HexByteAt(line, 29)));
  names.kitReverb.push_back(static_cast<char>(midi::HexByteAt(line, 32)));
  names.kitPitch.push_back(static_cast<char>(midi::HexByteAt(line, 35)));
}

params::KitVariation ReadKitVariation(const std::string& line) {
  return {Options::Number(Columns(line, 1, 3)), Options::Number(Columns(line, 5, 3)),
          FixedWidth(From(line, 9), 12)};
}

void ReadEnvironmentLine(const std::string& line, ConfigurationTargets& targets) {
  const std::string_view key = Columns(line, 1, 6);
  const std::size_t equals = line.find('=');
  const std::string value = equals == std::string::npos ? line : line.substr(equals + 1);
  if (key == "DocDir") {
    targets.docDefault = value;
  } else if (key == "Editor") {
    targets.viewerCommand = value;
  } else if (key == "LargeC") {
    // The step is added to parameter values; the 16-bit range it always had
    // keeps those sums far from overflowing.
    targets.largeStep = std::clamp(Options::Number(value), -32768, 32767);
  } else if (key == "SendMs") {
    if (!targets.playerResident && targets.sendMessage) targets.sendMessage(value + " ");
  }
}

}  // namespace

Configuration::Configuration(std::optional<std::string> tavloIni, const host::HostAccess& host)
    : Configuration(std::move(tavloIni), StandardLocations(host), host) {}

Configuration::Configuration(std::optional<std::string> tavloIni,
                             std::vector<std::string> fallbacks, const host::HostAccess& host)
    : tavloIni_(std::move(tavloIni)), fallbacks_(std::move(fallbacks)), host_(host) {}

std::vector<std::string> Configuration::StandardLocations(const host::HostAccess& host) {
  std::vector<std::string> locations{"tavlo.ini"};
  if (const std::string user =
          host::UserConfigDirectory(host.GetEnv("XDG_CONFIG_HOME"), host.GetEnv("HOME"));
      !user.empty())
    locations.push_back(user + "/tavlo/tavlo.ini");
  locations.push_back(host::InstalledDataDirectory() + "/tavlo.ini");
  locations.push_back(host::SourceDataDirectory() + "/tavlo.ini");
  return locations;
}

std::string Configuration::Path() const {
  // TAVLOINI is a plain prefix, so it must end in "/" to name a directory.
  if (tavloIni_) return *tavloIni_ + "tavlo.ini";
  for (const std::string& candidate : fallbacks_)
    if (host_.IsRegularFile(candidate)) return candidate;
  return fallbacks_.empty() ? std::string("tavlo.ini") : fallbacks_.front();
}

std::string Configuration::MissingHint() const {
  if (tavloIni_ && !tavloIni_->empty() && !tavloIni_->ends_with('/'))
    return "TAVLOINI is a prefix put before \"tavlo.ini\": end it with \"/\" to name a "
           "directory, as in TAVLOINI=" +
           *tavloIni_ + "/";
  if (tavloIni_) return "put tavlo.ini there, or unset TAVLOINI";
  return "put tavlo.ini in the current directory or in " +
         (fallbacks_.size() > 1 ? fallbacks_[1] : std::string("the configuration directory"));
}

std::vector<std::string> Configuration::TextLines(std::string_view bytes, bool asCp932) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string> lines = host::SplitTextLines(bytes);
  if (asCp932)
    for (std::string& line : lines) line = host::ToCp932Detected(line);
  return lines;
}

std::optional<std::vector<std::string>> Configuration::ReadLines(bool asCp932,
                                                                 host::FileResult* result) const {
  std::string bytes;
  host::FileResult read = host_.ReadFile(Path(), bytes);
  if (!read) {
    if (result) *result = std::move(read);
    return std::nullopt;
  }
  return TextLines(bytes, asCp932);
}

host::FileResult Configuration::LoadConfiguration(ConfigurationTargets& targets) const {
  host::FileResult result;
  const auto lines = ReadLines(true, &result);
  if (lines) LoadLines(*lines, targets);
  return result;
}

void Configuration::LoadLines(const std::vector<std::string>& file, ConfigurationTargets& targets) {
  LineReader reader(file);
  if (!reader.More()) return;
  params::NameTables& names = targets.names;

  // Each action ends on the line the next round acts on. A comment can only
  // reach an action as the file's last line; it is not taken as data.
  std::string line = reader.ReadSkippingComments();
  while (reader.More()) {
    if (!IsHeader(line)) {
      line = reader.ReadSkippingComments();
      continue;
    }
    const std::string section(Columns(line, 1, 6));
    if (section == "[fend]") break;
    if (section == "[optio") {
      line = reader.ReadSkippingComments();
      if (!IsHeader(line)) {
        if (!IsComment(line) && targets.appendOptionLine) targets.appendOptionLine(line);
        if (reader.More()) line = reader.ReadSkippingComments();
      }
    } else if (section == "[oprhy") {
      line = reader.ReadSkippingComments();
      if (IsHeader(line)) {
        names.kitVariations.assign(1, params::KitVariation{0, 0, std::string(12, ' ')});
        continue;
      }
      const int count = std::clamp(Options::Number(From(line, 6)), 0, kMaximumKitVariationCount);
      names.kitVariations.assign(static_cast<std::size_t>(count) + 1,
                                 params::KitVariation{0, 0, std::string(12, ' ')});
      // Records beyond the announced count are kept: the list grows.
      std::size_t k = 0;
      while (reader.More()) {
        line = reader.ReadSkippingComments();
        if (IsHeader(line)) break;
        if (IsComment(line)) continue;
        if (k < names.kitVariations.size()) {
          names.kitVariations[k] = ReadKitVariation(line);
        } else {
          names.kitVariations.push_back(ReadKitVariation(line));
        }
        ++k;
      }
    } else {
      if (section == "[rhyth") {
        names.kitLevel.clear();
        names.kitPan.clear();
        names.kitReverb.clear();
        names.kitPitch.clear();
      } else if (section == "[drums") {
        names.drumKitList.clear();
      }
      // Every other section reads its lines up to the next header; an
      // unknown one (a [host] section, a misspelt name) only skips them.
      while (reader.More()) {
        line = reader.ReadSkippingComments();
        if (IsHeader(line)) break;
        if (IsComment(line)) continue;
        if (section == "[progr") {
          ReadToneName(line, names);
        } else if (section == "[rhyth") {
          ReadDrumNote(line, names);
        } else if (section == "[drums") {
          // The kit list has eleven places; further lines are ignored.
          if (names.drumKitList.size() < kDrumKitListSize)
            names.drumKitList.emplace_back(From(line, 4));
        } else if (section == "[envir") {
          ReadEnvironmentLine(line, targets);
        }
      }
    }
  }
}

int Configuration::GetSectionLines(std::string_view name, std::vector<std::string>& lines) const {
  const auto file = ReadLines(true);
  return file ? SectionLines(*file, name, lines) : -1;
}

int Configuration::SectionLines(const std::vector<std::string>& file, std::string_view name,
                                std::vector<std::string>& lines) {
  const std::string header = "[" + std::string(name);
  std::size_t next = 0;
  bool found = false;
  while (next < file.size() && !found) found = Columns(file[next++], 1, 6) == header;
  if (!found || lines.empty()) return 0;

  // A comment is stored and then overwritten by the next line.
  std::size_t n = 0;
  while (next < file.size()) {
    lines[n] = file[next++];
    if (IsHeader(lines[n])) break;
    if (!IsComment(lines[n])) ++n;
    if (n >= lines.size()) break;
  }
  // A comment on the file's last line is not part of the section.
  if (n < lines.size() && IsComment(lines[n])) lines[n].clear();
  return static_cast<int>(n);
}

std::vector<std::pair<std::string, std::string>> Configuration::GetHostSettings() const {
  // Host values name devices and files of this machine: kept as written.
  const auto lines = ReadLines(false);
  return lines ? HostSettings(*lines) : std::vector<std::pair<std::string, std::string>>{};
}

std::vector<std::pair<std::string, std::string>> Configuration::HostSettings(
    const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, std::string>> settings;
  auto line = lines.begin();
  while (line != lines.end() && Columns(*line, 1, 6) != "[host]") ++line;
  if (line == lines.end()) return settings;
  for (++line; line != lines.end() && !IsHeader(*line); ++line) {
    if (IsComment(*line)) continue;
    const std::size_t equals = line->find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(std::string_view(*line).substr(0, equals));
    if (key.empty()) continue;
    settings.emplace_back(std::move(key), Trim(std::string_view(*line).substr(equals + 1)));
  }
  return settings;
}

}  // namespace tavlo::app
