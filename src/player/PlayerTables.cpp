/*
 * Keeps the editor's view of the player in the shared segment up to date, and turns bytes someone
 * else changed there back into channel messages. Each controller byte goes out through Put, which
 * also keeps a copy in written_; TakeWrittenBack compares the two, so a difference means a foreign
 * write. Set fills in a whole song and ends with ResetControllers, after which Follow updates
 * single entries as messages are sent. Title, path, colour and note bytes have no copy in
 * written_, so changes to them are not reported.
 */
#include "player/PlayerTables.h"

#include <array>

#include "host/TextEncoding.h"

namespace tavlo::player {

using host::PlayerSegment;

namespace {

// The controllers the tables follow, and their values after a GS reset.
struct FollowedController {
  int number;
  size_t base;
  uint8_t initial;
};
// The order counts: TakeWrittenBack emits its messages in this order, so both bank bytes must stay
// ahead of the rest. Program and bend are absent because they are not control changes.
constexpr FollowedController kFollowed[] = {
    {0, PlayerTables::kBankHigh, 0},      {32, PlayerTables::kBankLow, 0},
    {7, PlayerTables::kVolume, 100},      {10, PlayerTables::kPan, 64},
    {1, PlayerTables::kModulation, 0},    {91, PlayerTables::kReverb, 40},
    {11, PlayerTables::kExpression, 127}, {93, PlayerTables::kChorus, 0},
};

}  // namespace

// Without this starting copy the zeros in written_ would make the first TakeWrittenBack report old
// non-zero entries as fresh edits.
PlayerTables::PlayerTables(const PlayerSegment& segment) : segment_(segment) {
  for (size_t i = 0; i < written_.size(); ++i)
    written_[i] =
        segment_.Byte(PlayerSegment::kControllerTableOffset + i).load(std::memory_order_relaxed);
}

// Entries of one table lie two bytes apart, which lets two tables interleave: bank low starts at
// 0x040 and bank high at 0x041. Bank high of channel index 3 is at 0x041 + 6 = 0x047 on port A.
size_t PlayerTables::At(size_t base, SongPort port, int channel) {
  return base + 2 * static_cast<size_t>(channel) +
         (port == SongPort::B ? static_cast<size_t>(host::PlayerProtocol::Table::kPortB) : 0);
}

// Replaces a foreign value that was not taken yet, so an edit survives only if TakeWrittenBack
// runs before this.
void PlayerTables::Put(size_t base, SongPort port, int channel, uint8_t value) {
  const size_t at = At(base, port, channel);
  written_[at] = value;
  segment_.Byte(PlayerSegment::kControllerTableOffset + at).store(value, std::memory_order_relaxed);
}

std::vector<PlayerTables::WrittenBack> PlayerTables::TakeWrittenBack() {
  std::vector<WrittenBack> out;
  // head: the message's bytes before the value; made only for an entry that changed.
  const auto look = [&](size_t base, SongPort port, int channel,
                        std::initializer_list<uint8_t> head) {
    const size_t at = At(base, port, channel);
    const uint8_t value =
        segment_.Byte(PlayerSegment::kControllerTableOffset + at).load(std::memory_order_relaxed);
    if (value == written_[at]) return;
    // Noted before the range check, so an unusable byte is passed over once and not met again on
    // the next look.
    written_[at] = value;
    if (value > host::PlayerProtocol::kLargestTableByte) return;
    // Pan set to 70 on channel index 2 gives B2 0A 46.
    std::vector<uint8_t> message(head);
    message.push_back(value);
    out.push_back({port, std::move(message)});
  };
  for (SongPort port : {SongPort::A, SongPort::B})
    for (int c = 0; c < 16; ++c) {
      const auto channel = static_cast<uint8_t>(c);
      // Bank select before the program, as a module takes them.
      for (const FollowedController& followed : kFollowed)
        look(followed.base, port, c,
             {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(followed.number)});
      look(kProgram, port, c, {static_cast<uint8_t>(0xC0 | channel)});
    }
  return out;
}

std::string PlayerTables::Title(const std::string& trackName) {
  const std::string cp932 = host::ToCp932Detected(trackName);
  std::string title;
  for (size_t i = 0; i < cp932.size();) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    const size_t width = host::IsSjisLeadByte(b) && i + 1 < cp932.size() ? 2 : 1;
    // A character is taken whole or not at all: with 65 bytes filled, a two-byte one would make
    // 67, so the loop ends and the padding adds one space.
    if (title.size() + width > PlayerSegment::kTitleLength) break;
    // Control characters would reach the editor's screen as they are.
    if (width == 1 && b < 0x20)
      title.push_back(' ');
    else
      title.append(cp932, i, width);
    i += width;
  }
  title.resize(PlayerSegment::kTitleLength, ' ');
  return title;
}

void PlayerTables::Set(const Song& song, const std::string& songPath) {
  const std::string title = Title(song.title);
  for (size_t i = 0; i < title.size(); ++i)
    segment_.Byte(PlayerSegment::kTitleOffset + i).store(static_cast<uint8_t>(title[i]));
  // One byte is held back for the closing zero. The loop below writes the full field, so no tail
  // of a longer earlier path remains.
  const size_t pathLength = std::min(songPath.size(), PlayerSegment::kSongPathLength - 1);
  for (size_t i = 0; i < PlayerSegment::kSongPathLength; ++i)
    segment_.Byte(PlayerSegment::kSongPathOffset + i)
        .store(i < pathLength ? static_cast<uint8_t>(songPath[i]) : 0);

  std::array<uint8_t, 16> colours{};
  for (const SongEvent& event : song.events) {
    // Only channel messages carry a channel in the low four bits of their first byte.
    if (event.kind != SongEventKind::Message) continue;
    const uint8_t status = song.bytes[event.offset];
    const int channel = status & 0x0F;
    const bool noteOn = (status & 0xF0) == 0x90 && event.length == 3;
    // Notes win whatever the order: a program change followed by a note goes from 0 to 5 to 2, and
    // later controls leave the 2 alone. Both ports share the one colour per channel.
    if (noteOn)
      colours[channel] = channel == 9 ? kColourRhythm : kColourMelody;
    else if (colours[channel] == kColourUnused)
      colours[channel] = kColourControls;
  }
  for (size_t c = 0; c < 16; ++c) segment_.Byte(PlayerSegment::kColourOffset + c).store(colours[c]);
  ResetControllers();
}

void PlayerTables::ResetControllers() {
  for (SongPort port : {SongPort::A, SongPort::B})
    for (int c = 0; c < 16; ++c) {
      Put(kProgram, port, c, 0);
      // Bend is held as half its high data byte, so the centre, 64, becomes 32, the same scale
      // Follow uses.
      Put(kBend, port, c, 32);
      for (const FollowedController& followed : kFollowed)
        Put(followed.base, port, c, followed.initial);
    }
}

// A number outside kFollowed changes nothing.
void PlayerTables::PutController(SongPort port, int channel, int number, uint8_t value) {
  for (const FollowedController& followed : kFollowed)
    if (followed.number == number) Put(followed.base, port, channel, value);
}

void PlayerTables::Follow(SongPort port, std::span<const uint8_t> message) {
  if (message.size() < 2) return;
  const int channel = message[0] & 0x0F;
  // Program changes have a single data byte, so this stays 0 for them and their value is read from
  // message[1].
  const uint8_t second = message.size() > 2 ? message[2] : 0;
  switch (message[0] & 0xF0) {
    case 0x90:
      // A note-on with velocity 0 is a note-off; it leaves the last struck note and its level in
      // the table.
      if (second > 0) {
        const size_t at = PlayerSegment::kNoteTableOffset +
                          static_cast<size_t>(host::PlayerProtocol::Notes::EntryOffset(
                              channel, port == SongPort::B));
        segment_.Byte(at).store(message[1], std::memory_order_relaxed);
        segment_.Byte(at + 1).store(second, std::memory_order_relaxed);
      }
      break;
    case 0xB0:
      PutController(port, channel, message[1], second);
      break;
    case 0xC0:
      Put(kProgram, port, channel, message[1]);
      break;
    case 0xE0:
      Put(kBend, port, channel, second / 2);
      break;
    default:
      break;
  }
}

}  // namespace tavlo::player
