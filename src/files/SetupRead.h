#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/SetupMessages.h"

namespace tavlo::files {

// What a file Load takes a setup from, told by its content.
enum class SetupKind {
  Settings,     // "TAVLOV1.": the settings file
  Exclusive,    // F0h first: a .syx or .ex stream of messages
  Smf,          // "MThd": a Standard MIDI File
  MessageList,  // "@SEND" lines of message text, as Save's .def
  Unknown,
};

struct SetupRead {
  SetupKind kind = SetupKind::Unknown;
  std::vector<Message> messages;
  // Runs of bytes or lines that made no whole message.
  int broken = 0;
  std::string error;  // why the file gives no setup, for row 25; empty when it does
};

SetupKind SetupKindOf(std::span<const uint8_t> bytes);

// The messages of a .syx or .ex stream, of a message list, or of an SMF up
// to its first note-on (in the order a player sends them). A settings file
// gives none: it is read as Load reads it.
SetupRead ReadSetup(std::span<const uint8_t> bytes);

// The messages cut out of a byte stream: exclusive from F0h to F7h, channel
// messages with running status written out.
SetupRead SplitStream(std::span<const uint8_t> bytes);

}  // namespace tavlo::files
