#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "player/Song.h"

namespace tavlo::player {

// Reads a Standard MIDI File of format 0 or 1. Every length is checked
// against the bytes left, so a damaged file gives nullopt and the reason in
// error (a short phrase such as "track 2 ends inside an event"), never a
// read past the end.
std::optional<Song> ReadSong(std::span<const uint8_t> file, std::string& error);

// The largest song file the player reads.
constexpr size_t kMaximumSongFileSize = 32u << 20;

// Loads the song file at path: a regular file of a sane size, read whole.
// On failure, error is the line after "kebri: ": the path and "not a MIDI
// file (...)" for a damaged file, or why the file cannot be read.
std::optional<Song> LoadSongFile(const std::string& path, std::string& error);

}  // namespace tavlo::player
