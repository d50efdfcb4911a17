#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo::host {

// Whether name ends in ending, ASCII letters compared without regard to case.
bool EndsWithIgnoringCase(std::string_view name, std::string_view ending);

// The names (without path) of the files in directory whose names end in
// extension, compared without regard to case, sorted by name (byte order).
// Directories are left out. Nothing when the directory cannot be read.
std::optional<std::vector<std::string>> ListFiles(const std::string& directory,
                                                  std::string_view extension);

// The file base + extension names: base + extension when that exists or
// when no file matches; else the one file in base's directory whose name is
// base's own followed by the extension in another case ("SONG.SET" for
// "SONG" and ".set"), so that files written on a system that capitalised
// every name still open, and saving over them does not leave a second file
// beside them.
std::string FileWithExtension(const std::string& base, std::string_view extension);

// Makes path the current directory; false (and the current directory as it
// was) when it does not exist or cannot be entered.
bool ChangeDirectory(const std::string& path);

// $HOME, or the password database's home of the user; empty when unknown.
std::string HomeDirectory();

}  // namespace tavlo::host
