#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::host {

// The lines of a text file's bytes. Lines end at LF; a CR before it is
// dropped (MS-DOS text), a last line without a line end still counts, and a
// Ctrl-Z byte ends the text as it did on MS-DOS.
std::vector<std::string> SplitTextLines(std::string_view text);

// count bytes of a regular file from offset (fewer where it ends first),
// or nothing when it is no regular file or cannot be read.
std::optional<std::string> ReadBytesAt(const std::string& path, uint64_t offset, size_t count);

// The user's configuration directory without a trailing "/":
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config, else
// empty.
std::string UserConfigDirectory(const std::optional<std::string>& xdgConfigHome,
                                const std::optional<std::string>& home);

// Where the installed program keeps its data files (the data folder beside
// the running program's bin folder, else the configured one), and the data
// folder of the source tree it was built from (so a build runs without
// installing).
std::string InstalledDataDirectory();
std::string SourceDataDirectory();

}  // namespace tavlo::host
