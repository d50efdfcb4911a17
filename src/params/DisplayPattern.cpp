/*
 * Builds the dot display message as text, then converts it to the bytes to send.
 */
#include "params/DisplayPattern.h"

#include "midi/MessageText.h"

namespace tavlo::params {

std::vector<uint8_t> DisplayMessage(const DisplayPattern& pattern) {
  return midi::TextToBytes(
      midi::DataSetText(gs::Model::Display, gs::address::kDisplayPattern, pattern));
}

}  // namespace tavlo::params
