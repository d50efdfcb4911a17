#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/Console.h"
#include "midi/ResidentPlayer.h"
#include "params/ParameterModel.h"

namespace tavlo::app {

// The base name of the song's GSD file: the song path, or for a song whose
// name ends in "RCP" the GSD name its header gives (headerName, the 12
// bytes at offset 470) in the song's folder; then cut before the first "."
// of its last path element. A header name that starts with a zero byte or a
// space names none; one holding "/" is not taken (it would lead out of the
// song's folder), and it ends at a zero byte.
std::string SongGsdBase(const std::string& songPath, const std::optional<std::string>& headerName);

// What the start-up takes over from the player's song.
struct SongTakeover {
  std::string& lastKey;
  std::string& songPath;
  std::string& basePath;
  // Loads the GSD file of a base name without sending anything.
  std::function<void(const std::string&)> loadGsdQuietly;
};

// After the main screen is first drawn, for a player above 3.6f: start on
// Part2, take the song's path and GSD file, draw the part colour marks.
void PlayerStartUp(console::Console& console, midi::ResidentPlayer& player,
                   params::ParameterModel& model, SongTakeover takeover);

}  // namespace tavlo::app
