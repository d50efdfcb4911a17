#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "midi/MessageText.h"
#include "midi/ModelView.h"
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"

namespace tavlo::midi {

// The one send path: every message is built as a message text, echoed on
// row 25 and handed to the player or written to the output port.
class SendPath {
 public:
  using OptionLookup = std::function<bool(std::string_view name)>;

  SendPath(console::Console& console, OutputPort& port, PlayerService& player,
           const ModelView& model, OptionLookup findOption);

  MessageTemplates& Templates() { return templates_; }
  const MessageTemplates& Templates() const { return templates_; }

  void SendMessage(const MessageText& text);
  // "/D+" turns device ID 10h into 11h, then SendMessage.
  void SendMessageWithId(MessageText text);
  // Part row (parameter index) 1-10 or 19, the receive channel, of a part
  // 1-16 holding value.
  void SendParameter(int index, int part, int value);
  // System value k 0-10 holding value. With a player that takes the
  // messages, the master volume (10) becomes the player's volume instead.
  void SendSystemValue(int k, int value);
  // The data set of part row 1-10 of a part holding value, not sent.
  MessageText PartParameterText(int index, int part, int value) const;
  // The data set of system value k 0-10 holding value, not sent.
  MessageText SystemParameterText(int k, int value) const;
  // The channel message of index 12-18 on a channel (0-15) with value, and
  // for bank select (17) the program change that follows it; not sent.
  MessageText ChannelParameterText(int index, int channel, int value, int program) const;
  // Index 12-18 of a part holding value, on the part's receive channel (bank
  // select followed by the part's program), with the compatible-part message
  // for banks 124-126 on parts 2-9.
  void SendChannelParameter(int part, int index, int value);
  void SendNoteReceiveSwitch(int part, bool on);
  void SendGsReset();
  // Test note of a digit key (note digit*12, velocity 100).
  void SendTestNote(int part, int digit);
  void SendAllNotesOff(int part);
  void SendAllNotesOffAllChannels();
  // Bytes through BytesToText and SendMessage (no device-ID change).
  void SendBytes(std::span<const uint8_t> bytes);
  // Reads the drum block of an open GSD file into drumValues and sends it as
  // eight drum bulk messages. The caller runs KitCheck first. A file that
  // ends inside the block leaves the notes it does not hold as they were;
  // the messages are always built from whole, valid values. Returns the
  // number of block bytes the file supplied (0-328).
  int SendDrumBulk(std::istream& file, std::array<std::array<uint8_t, 5>, 82>& drumValues);
  // The level, pan, reverb and chorus of notes 27-108 as the same eight
  // drum bulk messages.
  void SendDrumBulk(const std::array<std::array<uint8_t, 5>, 82>& drumValues);

 private:
  // The data set of a part or system value from its template entry.
  MessageText ParameterMessage(const std::string& entry, int value) const;

  console::Console& console_;
  OutputPort& port_;
  PlayerService& player_;
  const ModelView& model_;
  OptionLookup findOption_;
  MessageTemplates templates_;
};

}  // namespace tavlo::midi
