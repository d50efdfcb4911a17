#include "midi/PlayerLink.h"

#include "host/PlayerSegment.h"

namespace tavlo::midi {

void PlayerLink::Detect() { Detect(host::PlayerSegment::Name()); }

void PlayerLink::Detect(const std::string& segmentName) {
  signature_ = std::string(5, '\0');
  versionWord_ = 0;
  const auto segment = host::PlayerSegment::OpenExisting(segmentName);
  if (!segment) return;
  const uint8_t* data = segment->Data();
  signature_.assign(reinterpret_cast<const char*>(data + host::PlayerSegment::kSignatureOffset),
                    host::PlayerSegment::kSignatureLength);
  if (Resident())
    versionWord_ = static_cast<uint16_t>(data[host::PlayerSegment::kVersionOffset] |
                                         data[host::PlayerSegment::kVersionOffset + 1] << 8);
}

}  // namespace tavlo::midi
