/*
 * Turns the editor's values into MIDI messages held as hex text, three characters a byte, and
 * sends them. The senders build a text from a template, an address or raw bytes and hand it to
 * SendMessage, which echoes short ones on row 25 and passes the bytes to the resident player if it
 * takes messages, else to the port. Master volume is the exception: with such a player it becomes
 * a percentage and no message is built. The templates, loaded in the constructor, are shared
 * state: SendParameter alters them in place, while the text builders work on copies or only read.
 */
#include "midi/SendPath.h"

#include <utility>

#include "gs/GsMemory.h"
#include "midi/ParameterIndex.h"

namespace tavlo::midi {

namespace {

constexpr int kStatusRowWidth = 68;  // texts this long (23 bytes) are not echoed

// Drum block of a GSD file: 82 notes x level, pan, reverb, chorus.
constexpr std::streamoff kDrumBlockOffset = 2006;
constexpr int kDrumBlockNotes = 82;
constexpr int kDrumBlockParameters = 4;
constexpr std::array<uint8_t, 8> kDrumBulkAddress = {0x02, 0x03, 0x06, 0x07,
                                                     0x08, 0x09, 0x0A, 0x0B};
// Each drum message carries 64 notes as two nibbles each, 128 data bytes: 27 * 2 zeros + 37 * 2 =
// 128 for the lower half, 45 * 2 + 19 * 2 zeros = 128 for the upper. The note counts and both
// paddings must change together.
constexpr int kLowerHalfNotes = 37;     // notes 27-63
constexpr int kLeadingZeroBytes = 54;   // notes 0-26
constexpr int kTrailingZeroBytes = 38;  // notes 109-127

bool ValidPart(int part) { return part >= 1 && part <= kParts; }

char ChannelDigit(int channel) { return "0123456789ABCDEF"[channel & 0x0F]; }

}  // namespace

// The console, port, player and model are held by reference and must outlive this object.
// findOption may be empty; no option then counts as set.
SendPath::SendPath(console::Console& console, OutputPort& port, PlayerService& player,
                   const ModelView& model, OptionLookup findOption)
    : console_(console),
      port_(port),
      player_(player),
      model_(model),
      findOption_(std::move(findOption)) {
  templates_.Load();
}

void SendPath::SendMessage(const MessageText& text) {
  console_.SetColour(console::kGreen);
  console_.LocateRowColumn(25, 2);
  // The padding wipes what a longer echo left behind: label and text together fill 76 columns. A
  // text too long to echo leaves the previous one standing.
  if (text.size() < kStatusRowWidth) {
    console_.Print("HexDump:");
    console_.Print(text);
    console_.Print(std::string(kStatusRowWidth - text.size(), ' '));
  }

  if (player_.TakesMessages()) {
    player_.SendBytes(TextToBytes(text));
    return;
  }
  std::string_view rest = text;
  // The size test keeps remove_prefix within the text. It also means that the last pair needs its
  // separator: two bare digits at the end are not sent.
  while (rest.size() > 2 && !port_.OutputNotReady) {
    // WriteByte keeps offering the byte until it is taken, or gives up on a
    // dead interface and marks the output not ready, which ends the message.
    port_.WriteByte(static_cast<uint8_t>(HexByteAt(rest, 1)));
    rest.remove_prefix(3);
  }
}

void SendPath::SendMessageWithId(MessageText text) {
  // Characters 6 and 7 are the third byte, the device ID of a GS message. The checksum covers only
  // address and data, so it stays valid after the change.
  if (findOption_ && findOption_("/D+") && text.size() >= 8) text.replace(6, 2, "11");
  SendMessage(text);
}

void SendPath::SendBytes(std::span<const uint8_t> bytes) { SendMessage(BytesToText(bytes)); }

void SendPath::SendParameter(int index, int part, int value) {
  const bool partValue =
      (index >= Row::VibratoRate && index <= Row::VelocityOffset) || index == Row::Channel;
  if (!partValue || !ValidPart(part)) return;  // 11 and the channel messages have their own senders
  std::string& entry = templates_.entries[static_cast<size_t>(index)];
  // The entry is a reference, so the digit stays for later readers of this template;
  // PartParameterText does the same on a copy.
  entry[1] = templates_.BlockDigit(part);  // the template keeps the part's block
  SendMessageWithId(ParameterMessage(entry, value));
}

void SendPath::SendSystemValue(int k, int value) {
  if (k < 0 || k > kLastSentSystemValue) return;
  if (k == kMasterVolume && player_.TakesMessages()) {
    // Integer division rounds down: 127 gives 100, 64 gives 50 and 1 gives 0.
    const int percent = 100 * value / 127;
    console_.LocateRowColumn(2, 22);
    console_.SetColour(console::kMagenta);
    console_.PrintUsing("(###)", percent);
    player_.SetVolume(percent);
    return;
  }
  SendMessageWithId(SystemParameterText(k, value));
}

// The entry's first two pairs are the middle and last address bytes; the first comes from the
// templates. The value is cut to one byte.
MessageText SendPath::ParameterMessage(const std::string& entry, int value) const {
  const gs::Address address =
      gs::MakeAddress(templates_.FirstAddressByte(), HexByteAt(entry, 1), HexByteAt(entry, 4));
  const std::array<uint8_t, 1> data = {static_cast<uint8_t>(value)};
  return DataSetText(gs::Model::Gs, address, data);
}

MessageText SendPath::SystemParameterText(int k, int value) const {
  if (k < 0 || k > kLastSentSystemValue) return {};
  return ParameterMessage(templates_.entries[static_cast<size_t>(kSystemBase + k)], value);
}

void SendPath::SendChannelParameter(int part, int index, int value) {
  if (!ValidPart(part) || index < Row::Program || index > Row::BendRange) return;
  const int channel = model_.PartValue(Row::Channel, part);
  // A part without a channel has no status byte to send on, so nothing goes out.
  if (channel < 0 || channel >= Row::ChannelOff || model_.PortBSelected()) return;

  // Parts 2-9 double as the compatible parts of the module: banks 124-126
  // switch them on (125: on this channel) before the bank select.
  if (index == Row::Bank && part >= 2 && part <= 9 &&
      (value == 124 || value == 125 || value == 126)) {
    const std::array<uint8_t, 1> data = {static_cast<uint8_t>(value == 125 ? channel : 0x10)};
    SendMessage(DataSetText(gs::Model::Compatible, gs::address::CompatiblePart(part), data));
  }

  SendMessage(ChannelParameterText(index, channel, value, model_.PartValue(Row::Program, part)));
}

MessageText SendPath::ChannelParameterText(int index, int channel, int value, int program) const {
  std::string text = templates_.entries[static_cast<size_t>(index)];
  text[1] = ChannelDigit(channel);
  // Positions count from 1: the value is the second byte for a program, the seventh for the bend
  // range and the third otherwise.
  const size_t valuePosition = index == Row::Program ? 4 : index == Row::BendRange ? 19 : 7;
  text.replace(valuePosition - 1, 3, HexPair(value));
  // A bank select takes effect only at the next program change, so the text carries one as its
  // fourth and fifth bytes, with the part's current program.
  if (index == Row::Bank) {
    text[10] = ChannelDigit(channel);
    text.replace(12, 3, HexPair(program));
  }
  return text;
}

MessageText SendPath::PartParameterText(int index, int part, int value) const {
  std::string entry = templates_.entries[static_cast<size_t>(index)];
  entry[1] = templates_.BlockDigit(part);
  return ParameterMessage(entry, value);
}

void SendPath::SendNoteReceiveSwitch(int part, bool on) {
  if (!ValidPart(part)) return;
  const int group = model_.PartGroup(part);
  for (int target = 1; target <= kParts; ++target) {
    // Group 0 means the part stands alone; otherwise each part of the same group is switched, the
    // given one included.
    const bool isTarget = group == 0 ? target == part : model_.PartGroup(target) == group;
    if (!isTarget) continue;
    const auto address =
        gs::address::PartValue(target - 1, static_cast<int>(gs::GsPart::ReceiveNote));
    const std::array<uint8_t, 1> data = {static_cast<uint8_t>(on ? 1 : 0)};
    SendMessageWithId(DataSetText(gs::Model::Gs, address, data));
  }
}

void SendPath::SendGsReset() { SendMessageWithId(BytesToText(kGsReset)); }

void SendPath::SendTestNote(int part, int digit) {
  if (!ValidPart(part) || digit < 1 || digit > 9) return;
  const int channel = model_.PartValue(Row::Channel, part);
  if (channel < 0 || channel >= Row::ChannelOff) return;
  // Digits 1 to 9 give the same key in successive octaves: 1 is note 12, 5 is 60, 9 is 108. Only
  // the note-on is sent here.
  const std::array<uint8_t, 3> bytes = {static_cast<uint8_t>(0x90 + channel),
                                        static_cast<uint8_t>(digit * 12), 0x64};
  SendBytes(bytes);
}

void SendPath::SendAllNotesOff(int part) {
  if (!ValidPart(part)) return;
  const int channel = model_.PartValue(Row::Channel, part);
  if (channel < 0 || channel >= Row::ChannelOff) return;
  const std::array<uint8_t, 3> bytes = {static_cast<uint8_t>(0xB0 + channel), 0x7B, 0x00};
  SendBytes(bytes);
}

void SendPath::SendAllNotesOffAllChannels() {
  // Goes through the channels without asking the model, so notes on a channel that no part uses
  // now are ended too.
  for (int channel = 0; channel < 16; ++channel) {
    const std::array<uint8_t, 3> bytes = {static_cast<uint8_t>(0xB0 + channel), 0x7B, 0x00};
    SendBytes(bytes);
  }
}

int SendPath::SendDrumBulk(std::istream& file, std::array<std::array<uint8_t, 5>, 82>& drumValues) {
  // Read the whole block first; a short file supplies only its leading notes.
  std::array<char, kDrumBlockNotes * kDrumBlockParameters> block{};
  int got = 0;
  // A failure left by an earlier read would make the seek fail.
  file.clear();
  if (file.seekg(kDrumBlockOffset)) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    got = static_cast<int>(file.gcount());
  }
  file.clear();  // the caller still closes or reuses the stream
  // Four bytes make a note: byte 9 is parameter 1 of note 2. Values past the bytes read, and the
  // fifth column, keep what they held, and the whole table is sent even when nothing was read.
  for (int i = 0; i < got; ++i)
    drumValues[static_cast<size_t>(i / kDrumBlockParameters)]
              [static_cast<size_t>(i % kDrumBlockParameters)] =
                  static_cast<uint8_t>(block[static_cast<size_t>(i)]);
  SendDrumBulk(drumValues);
  return got;
}

void SendPath::SendDrumBulk(const std::array<std::array<uint8_t, 5>, 82>& drumValues) {
  std::vector<uint8_t> bytes;
  for (int j = 0; j < kDrumBlockParameters; ++j) {
    for (int half = 0; half < 2; ++half) {
      const gs::Address address =
          gs::MakeAddress(0x49, kDrumBulkAddress[static_cast<size_t>(2 * j + half)], 0x00);
      bytes.clear();
      const auto addNibbles = [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
          const uint8_t b = drumValues[static_cast<size_t>(i)][static_cast<size_t>(j)];
          // Data bytes must stay below 80h, so a value travels as two nibbles, high first: 64h
          // becomes 06h 04h.
          bytes.push_back(static_cast<uint8_t>(b >> 4));
          bytes.push_back(static_cast<uint8_t>(b & 0x0F));
        }
      };
      if (half == 0) {
        bytes.insert(bytes.end(), kLeadingZeroBytes, 0);
        addNibbles(0, kLowerHalfNotes - 1);
      } else {
        addNibbles(kLowerHalfNotes, kDrumBlockNotes - 1);
        bytes.insert(bytes.end(), kTrailingZeroBytes, 0);
      }
      // Eight messages go out, two halves for each of four parameters. Each is too long for the
      // echo and for one chunk of the resident player, which holds the song meanwhile.
      SendMessageWithId(DataSetText(gs::Model::Gs, address, bytes));
      console_.IoWait();
    }
  }
}

}  // namespace tavlo::midi
