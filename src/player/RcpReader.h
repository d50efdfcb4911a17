#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "player/Song.h"

namespace tavlo::player {

// The PC-98 sequencer's song files: RCP and R36 share one layout (4-byte
// events), G18 and G36 have a later one (6-byte events). Each is known by
// the signature at its start.
enum class RcpLayout : uint8_t { Rcp, G36 };

// The layout whose signature the file starts with, if any.
std::optional<RcpLayout> RcpLayoutOf(std::span<const uint8_t> file);

// What the user calls the format in messages: the file's own extension when
// it is one of this family's (RCP, R36, G18, G36), else the layout's name.
std::string RcpFormatName(std::string_view path, RcpLayout layout);

// Whether the file's name says it is one of the family's songs.
bool HasRcpExtension(std::string_view path);

// Loops and measure repeats can unfold a small file into a huge song; these
// bound the work and the memory a file can ask for (far above any real song).
struct RcpLimits {
  uint64_t steps = 1u << 22;  // commands walked, over all tracks
  // What the song may take in memory, over all tracks: every event, tempo
  // change and exclusive byte the reader makes counts toward it.
  size_t bytes = size_t{64} << 20;
};

// Turns a song of the given layout into the player's event list: loops and
// measure repeats unfolded, key and step bias applied, the sequencer's
// exclusive commands written out as whole messages. Every offset and count
// is checked against the bytes there are; a damaged song gives nullopt and
// the reason in error (a short phrase such as "track 2: a loop without
// end").
std::optional<Song> ReadRcpSong(std::span<const uint8_t> file, RcpLayout layout, std::string& error,
                                const RcpLimits& limits = {});

// Whether the song loader should read the file as one of the family's:
// it has the signature, or the name of one and is no Standard MIDI File.
bool IsRcpSongFile(std::string_view path, std::span<const uint8_t> file);

// ReadRcpSong with the loader's error line: the path and "not an RCP song
// (...)", naming the format as the user knows it.
std::optional<Song> ReadRcpSongFile(const std::string& path, std::span<const uint8_t> file,
                                    std::string& error);

}  // namespace tavlo::player
