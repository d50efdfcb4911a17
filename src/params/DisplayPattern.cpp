/*
 * Builds the display message as hex text with midi::DataSet, then turns that text into the bytes
 * to send.
 */
#include "params/DisplayPattern.h"

#include "midi/MessageText.h"

namespace tavlo::params {

std::vector<uint8_t> DisplayMessage(const DisplayPattern& pattern) {
  constexpr std::string_view kDisplayHead = "F0 41 10 45 12 ";
  constexpr std::array<uint8_t, 3> kAddress = {0x10, 0x01, 0x00};
  return midi::TextToBytes(midi::DataSet(kDisplayHead, kAddress, pattern));
}

}  // namespace tavlo::params
