/*
 * Turns the bytes of a file into MIDI messages and a count of the pieces that gave none.
 * SetupKindOf picks the reader from the content. A message list is first decoded from text to
 * bytes and then cut up by SplitStream, the path an exclusive stream takes directly, while a MIDI
 * file goes through the song reader and is taken up to its first note-on. Unreadable pieces raise
 * the broken count and reading goes on; a failed song read or unknown content sets the error
 * instead.
 */
#include "files/SetupRead.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "files/SetupSmf.h"
#include "host/outputs/MessageAssembler.h"
#include "player/SongReader.h"

namespace tavlo::files {

namespace {

constexpr std::string_view kSendMark = "@SEND";

bool StartsWith(std::span<const uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Takes exactly two digits, in either case: "7F" gives 7 * 16 + 15 = 127, while "7" or "0x7F"
// gives nothing.
std::optional<uint8_t> HexByte(std::string_view pair) {
  if (pair.size() != 2) return std::nullopt;
  int value = 0;
  for (const char c : pair) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

// Each "@SEND" line's hex pairs up to its comment, all lines as one stream:
// a message may go on over several lines.
SetupRead ReadMessageList(std::string_view text) {
  std::vector<uint8_t> stream;
  int brokenLines = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line.substr(first, kSendMark.size()) != kSendMark)
      continue;
    line = line.substr(first + kSendMark.size());
    line = line.substr(0, line.find(';'));
    // A line's bytes are held back until the whole line has parsed, so one bad pair drops the line
    // and counts it once.
    std::vector<uint8_t> bytes;
    bool good = true;
    size_t at = 0;
    while (good) {
      at = line.find_first_not_of(" \t\r", at);
      if (at == std::string_view::npos) break;
      const size_t stop = std::min(line.find_first_of(" \t\r", at), line.size());
      const auto byte = HexByte(line.substr(at, stop - at));
      if (byte)
        bytes.push_back(*byte);
      else
        good = false;
      at = stop;
    }
    if (good)
      stream.insert(stream.end(), bytes.begin(), bytes.end());
    else
      ++brokenLines;
  }
  // SplitStream marks its result as Exclusive and counts broken runs of its own, so the kind is
  // replaced and the bad lines are added to that count.
  SetupRead read = SplitStream(stream);
  read.kind = SetupKind::MessageList;
  read.broken += brokenLines;
  return read;
}

SetupRead ReadSmfSetup(std::span<const uint8_t> bytes) {
  SetupRead read;
  read.kind = SetupKind::Smf;
  std::string reason;
  const std::optional<player::Song> song = player::ReadSong(bytes, reason);
  if (!song) {
    read.error = "Damaged MIDI file.";
    return read;
  }
  const auto end = FirstNoteOn(*song);
  for (auto event = song->events.cbegin(); event != end; ++event) {
    const std::span<const uint8_t> message(song->bytes.data() + event->offset, event->length);
    const bool whole = event->kind == player::SongEventKind::Message ||
                       (event->kind == player::SongEventKind::Exclusive && !message.empty() &&
                        message.back() == 0xF7);
    if (whole)
      read.messages.emplace_back(message.begin(), message.end());
    else
      ++read.broken;  // a packet of a divided message, or raw bytes
  }
  return read;
}

}  // namespace

SetupKind SetupKindOf(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, "MThd")) return SetupKind::Smf;
  if (StartsWith(bytes, "TAVLOV1.")) return SetupKind::Settings;
  if (!bytes.empty() && bytes[0] == 0xF0) return SetupKind::Exclusive;
  // The mark may stand anywhere in the text, so this search comes after the tests of the first
  // bytes.
  if (AsText(bytes).find(kSendMark) != std::string_view::npos) return SetupKind::MessageList;
  return SetupKind::Unknown;
}

SetupRead SplitStream(std::span<const uint8_t> bytes) {
  SetupRead read;
  read.kind = SetupKind::Exclusive;
  host::outputs::MessageAssembler assembler;
  size_t fed = 0;  // bytes since the last whole message
  for (const uint8_t byte : bytes) {
    ++fed;
    // Running status can make a message longer than its bytes in the file: after 90 3C 40, the
    // pair 3E 40 gives three bytes from two fed, which is no broken run.
    const std::span<const uint8_t> message = assembler.Feed(byte);
    if (message.empty()) continue;
    // More bytes than the message took: some went nowhere before it.
    if (fed > message.size()) ++read.broken;
    read.messages.emplace_back(message.begin(), message.end());
    fed = 0;
  }
  if (fed > 0) ++read.broken;  // a message the file ends inside
  return read;
}

SetupRead ReadSetup(std::span<const uint8_t> bytes) {
  switch (SetupKindOf(bytes)) {
    case SetupKind::Smf:
      return ReadSmfSetup(bytes);
    case SetupKind::Exclusive:
      return SplitStream(bytes);
    case SetupKind::MessageList:
      return ReadMessageList(AsText(bytes));
    case SetupKind::Settings: {
      SetupRead read;
      // No error and no messages: a caller has to look at the kind to tell this from an empty
      // setup.
      read.kind = SetupKind::Settings;
      return read;
    }
    case SetupKind::Unknown:
      break;
  }
  SetupRead read;
  read.error = "Not a setup file.";
  return read;
}

}  // namespace tavlo::files
