#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "console/Console.h"
#include "midi/ResidentPlayer.h"

namespace tavlo::app {

// How many bytes of a song file SongGsdBase looks at: the header up to the
// end of the name fields.
inline constexpr size_t kSongStartBytes = 0x2A8;

// The base name of the song's GSD file. The sequencer's songs, known by the
// last three characters of their path in either case (RCP, R36, G18, G36),
// name it in their header, of which songStart holds the first bytes (up to
// kSongStartBytes, fewer for a short file): RCP and R36 songs in the 12
// bytes at offset 470 (1D6h), G18 and G36 songs, which name one file for
// each port, port A's in the 16 bytes at 298h; a file that starts with the
// other layout's signature is read as that layout. The name ends at a zero
// byte, its trailing spaces are padding, and it is taken in the song's
// folder unless it starts with a zero byte or a space (none is named),
// holds "/" (it would lead out of the song's folder) or the file ends
// inside it. Otherwise the song path. Then cut before the first "." of its
// last path element.
std::string SongGsdBase(const std::string& songPath, const std::optional<std::string>& songStart);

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
void PlayerStartUp(console::Console& console, midi::ResidentPlayer& player, SongTakeover takeover);

}  // namespace tavlo::app
