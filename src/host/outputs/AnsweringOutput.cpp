/*
 * Sorts each outgoing message by its first byte before the synthesizer gets it. An exclusive
 * message goes to the GS memory, which either yields answers, and then the message ends here, or
 * takes it as a write. A channel message is first turned into part-value writes and then applied
 * itself. Both kinds of reset also clear the per-channel selections, so none outlives the memory
 * contents it was made for.
 */
#include "host/outputs/AnsweringOutput.h"

#include <algorithm>

#include "gs/Exclusive.h"

namespace tavlo::host::outputs {

namespace {

constexpr uint8_t kNoParameter = 127;
constexpr int kMostSemitones = 24;  // the pitch depth reaches 40h + 24

template <gs::GsPart parameter>
gs::Address PartValue(int part) {
  return gs::address::PartValue(part, static_cast<int>(parameter));
}
gs::Address BendDepth(int part) {
  return gs::address::Assign(part, static_cast<int>(gs::GsSource::PitchBend),
                             static_cast<int>(gs::GsDestination::Pitch));
}

}  // namespace

void AnsweringOutput::ForgetChannels() {
  bank_.fill(-1);
  for (auto& selected : rpn_) selected = {kNoParameter, kNoParameter};
}

// One channel can feed several parts, so the value goes to each part that receives it, or nowhere
// if none does.
void AnsweringOutput::SetPartValue(int channel, gs::Address (*address)(int part), uint8_t value) {
  for (int part = 0; part < gs::kParts; ++part) {
    if (!memory_.Receives(part, channel)) continue;
    const uint8_t data[] = {value};
    memory_.Apply(gs::DataSet(gs::Model::Gs, address(part), data));
  }
}

void AnsweringOutput::FollowChannel(std::span<const uint8_t> message) {
  if (message.size() < 2) return;
  const int channel = message[0] & 0x0F;
  const auto c = static_cast<size_t>(channel);
  if ((message[0] & 0xF0) == 0xC0) {
    // A bank select is only held until a program change on its channel writes it to the parts. At
    // -1 none has come since the reset, and the parts keep the bank they have.
    if (bank_[c] >= 0)
      SetPartValue(channel, PartValue<gs::GsPart::ToneBank>, static_cast<uint8_t>(bank_[c]));
    return;
  }
  if ((message[0] & 0xF0) != 0xB0 || message.size() < 3) return;
  const uint8_t value = message[2];
  switch (message[1]) {
    case 0:
      bank_[c] = value;
      break;
    case 6:
      // Counts only while both halves select parameter 0. A value of 2 is stored as 42h; anything
      // above 24 is held at 58h.
      if (rpn_[c][0] == 0 && rpn_[c][1] == 0)
        SetPartValue(channel, BendDepth,
                     static_cast<uint8_t>(0x40 + std::min<int>(value, kMostSemitones)));
      break;
    case 7:
      SetPartValue(channel, PartValue<gs::GsPart::Level>, value);
      break;
    case 10:
      SetPartValue(channel, PartValue<gs::GsPart::Pan>, value);
      break;
    case 91:
      SetPartValue(channel, PartValue<gs::GsPart::ReverbSend>, value);
      break;
    case 93:
      SetPartValue(channel, PartValue<gs::GsPart::ChorusSend>, value);
      break;
    case 98:
    case 99:  // an NRPN: data entry no longer reaches the registered one
      rpn_[c] = {kNoParameter, kNoParameter};
      break;
    case 100:
      rpn_[c][1] = value;
      break;
    case 101:
      rpn_[c][0] = value;
      break;
    default:
      break;
  }
}

OutputStatus AnsweringOutput::Send(std::span<const uint8_t> message) {
  if (!message.empty() && message[0] == 0xF0) {
    const auto answers = memory_.Answer(message);
    if (answers.empty()) {
      if (memory_.Apply(message).kind == gs::GsUpdate::Kind::Reset) ForgetChannels();
    } else {
      for (const auto& answer : answers) answer_(answer);
      return OutputStatus::Ok();  // a request is nothing the synthesizer plays
    }
  } else if (!message.empty() && message[0] == 0xFF) {
    memory_.Reset();  // the system reset, as the synthesizer takes it
    ForgetChannels();
  } else {
    FollowChannel(message);
    memory_.Apply(message);
  }
  return synthesizer_->Send(message);
}

}  // namespace tavlo::host::outputs
