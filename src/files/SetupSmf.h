#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/SetupMessages.h"
#include "player/Song.h"

namespace tavlo::files {

// The setup as a DAW imports it: 4/4 measures at 120 bpm, the messages one
// after the other by their time on a MIDI cable (10 bits a byte at 31250
// baud), with 50 ms after the GS reset and 20 ms after each data set for
// the module to take it.
struct SetupMeasure {
  struct Timed {
    uint32_t tick;
    Message message;
  };
  std::vector<Timed> messages;
  uint32_t ticks = 0;  // whole measures
};
SetupMeasure LayOutSetup(std::vector<Message> messages, uint32_t ticksPerQuarter);

// The ticks per quarter note of an exported setup.
inline constexpr uint16_t kSetupTicksPerQuarter = 480;
inline constexpr uint32_t kSetupMicrosecondsPerQuarter = 500000;  // 120 bpm

// Everything the setup sends: its exclusive messages, then the parts'
// channel messages.
std::vector<Message> SetupAsSent(const params::ParameterModel& model);

// Where a song's setup ends: at its first note-on. Load reads an SMF's setup
// up to there, and the export puts its setup in place of what comes before.
std::vector<player::SongEvent>::const_iterator FirstNoteOn(const player::Song& song);

// A format 1 file of one track "GS setup" holding the setup's measures.
std::string SetupSmfFile(const params::ParameterModel& model);

// The song with the setup's measures before it in place of the song's own
// messages before its first note-on: the song's events after it, its tempo
// map and time signatures move by the setup's length. The first track keeps
// the song's title and tempo map, the second "GS setup" holds the setup, the
// song's events follow (port B's in a track of their own). Nothing, with the
// reason in error, for a song of SMPTE time.
std::optional<std::string> SongWithSetup(const player::Song& song,
                                         const params::ParameterModel& model, std::string& error);

}  // namespace tavlo::files
