/*
 * Remembers what was sent on 16 MIDI channels and builds the messages that silence them or bring
 * them back. Follow keeps the record; Silence, SilenceForGood, Restore and Volumes read it and
 * return lists for the caller to send. Silence also changes the record, clearing the sounding
 * notes and setting used pedals to 0, while Restore and Volumes leave it as it is. With a
 * ModuleState given, its controller values take precedence over the recorded ones.
 */
#include "player/ChannelState.h"

#include "player/ModuleState.h"

namespace tavlo::player {
namespace {

// Controllers that are not state to resend: bank select (sent first, on
// its own), the data entry and parameter number controllers (a resent data
// entry would land on whatever parameter is selected), the pedals that
// pausing released, and the channel mode messages.
bool Resent(int number) {
  if (number == 0 || number == 32) return false;
  if (number == 6 || number == 38 || (number >= 96 && number <= 101)) return false;
  if (number >= 64 && number <= 67) return false;
  // 120 and up are the channel mode messages, which act when received and hold no value.
  return number < 120;
}

Message ControlChange(int channel, int number, int value) {
  return {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(number),
          static_cast<uint8_t>(value)};
}

}  // namespace

void ChannelState::Follow(std::span<const uint8_t> message) {
  // Each message must carry its own status byte: one that starts with a data byte is ignored, as
  // are system messages from 0xF0 up.
  if (message.empty() || message[0] < 0x80 || message[0] >= 0xF0) return;
  Channel& channel = channels_[message[0] & 0x0F];
  channel.used = true;
  const uint8_t kind = message[0] & 0xF0;
  // Data bytes that are absent count as 0.
  const uint8_t first = message.size() > 1 ? message[1] : 0;
  const uint8_t second = message.size() > 2 ? message[2] : 0;
  switch (kind) {
    case 0x90:
      // A note-on with velocity 0 is a note-off in MIDI, so it clears the note.
      channel.sounding.set(first, second > 0);
      break;
    case 0x80:
      channel.sounding.reset(first);
      break;
    case 0xB0:
      channel.controller[first] = second;
      // Controller 66 sets bit 2. The bit records use, not position, so a pedal sent as 0 counts
      // too.
      if (first >= 64 && first <= 67) channel.pedalsUsed |= static_cast<uint8_t>(1 << (first - 64));
      // All sound off (120) and all notes off (123) end the notes, so no note-offs are owed for
      // them.
      if (first == 120 || first == 123) channel.sounding.reset();
      break;
    case 0xC0:
      channel.program = first;
      break;
    case 0xE0:
      // The low seven bits come first: bytes 0 and 64 give 8192, the centre.
      channel.bend = first | second << 7;
      break;
    default:
      break;
  }
}

std::vector<Message> ChannelState::Silence() {
  std::vector<Message> out;
  for (int c = 0; c < 16; ++c) {
    Channel& channel = channels_[c];
    for (int note = 0; note < 128; ++note)
      if (channel.sounding.test(note))
        out.push_back({static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(note), 0});
    channel.sounding.reset();
    for (int pedal = 0; pedal < 4; ++pedal)
      if (channel.pedalsUsed & (1 << pedal)) {
        out.push_back(ControlChange(c, 64 + pedal, 0));
        // Recorded as released, so that Controller reports what the channel was last sent.
        channel.controller[64 + pedal] = 0;
      }
  }
  return out;
}

std::vector<Message> ChannelState::SilenceForGood() {
  std::vector<Message> out = Silence();
  // A channel counts as used after any channel message, even if it played no note.
  for (int c = 0; c < 16; ++c)
    if (channels_[c].used) out.push_back(ControlChange(c, 123, 0));
  return out;
}

namespace {

// The module's value wins because an exclusive can change it without a controller message; a
// negative one means it has none, and the sent value stands.
int Current(const ModuleState* module, int channel, int number, int sent) {
  if (module == nullptr) return sent;
  const int held = module->Controller(channel, number);
  return held >= 0 ? held : sent;
}

// A part value an exclusive set away from the reset's, on a channel that
// may never have sent its controller.
bool SetByModule(const ModuleState* module, int channel, int number) {
  return module != nullptr && module->Controller(channel, number) >= 0 &&
         module->Controller(channel, number) != ModuleState::ControllerDefault(number);
}

}  // namespace

std::vector<Message> ChannelState::Restore(int percent, const ModuleState* module) const {
  std::vector<Message> out;
  for (int c = 0; c < 16; ++c) {
    const Channel& channel = channels_[c];
    // A channel that sent nothing is still restored when its volume, pan or one of the sends
    // differs from the module's default; otherwise it is left alone.
    const bool set = SetByModule(module, c, 7) || SetByModule(module, c, 10) ||
                     SetByModule(module, c, 91) || SetByModule(module, c, 93);
    if (!channel.used && !set) continue;
    // Bank select takes effect with the next program change, so both bank bytes must go before it.
    for (int bank : {0, 32})
      if (channel.controller[bank] >= 0)
        out.push_back(ControlChange(c, bank, channel.controller[bank]));
    if (channel.program >= 0)
      out.push_back({static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(channel.program)});
    for (int number = 0; number < 128; ++number) {
      // A controller goes out if it was sent before or the module holds it away from its default;
      // the rest are left untouched.
      if (!Resent(number) || (channel.controller[number] < 0 && !SetByModule(module, c, number)))
        continue;
      const int value = Current(module, c, number, channel.controller[number]);
      out.push_back(ControlChange(c, number, number == 7 ? Scaled(value, percent) : value));
    }
    if (channel.bend >= 0)
      out.push_back({static_cast<uint8_t>(0xE0 | c), static_cast<uint8_t>(channel.bend & 0x7F),
                     static_cast<uint8_t>(channel.bend >> 7)});
  }
  return out;
}

// Covers all 16 channels, used or not; one with no known volume is taken to be at kDefaultVolume.
std::vector<Message> ChannelState::Volumes(int percent, const ModuleState* module) const {
  std::vector<Message> out;
  for (int c = 0; c < 16; ++c) {
    const int volume =
        Current(module, c, 7,
                channels_[c].controller[7] >= 0 ? channels_[c].controller[7] : kDefaultVolume);
    // The record keeps the unscaled volume. Passing this message to Follow would replace it: 100
    // at 50 percent goes out as 50, and a second scaling would then start from 50 and give 25.
    out.push_back(ControlChange(c, 7, Scaled(volume, percent)));
  }
  return out;
}

}  // namespace tavlo::player
