#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gs/AddressMap.h"
#include "gs/GsMemory.h"
#include "midi/ParameterIndex.h"

namespace tavlo::midi {

// What the message of a parameter index sets on the module: a part's value
// (40 1b xx), the partial reserve block, a system value, or a channel
// message. The message templates are built from this table.
struct ParameterTarget {
  enum class Kind : uint8_t { None, Part, PartialReserve, System, Channel };
  Kind kind = Kind::None;
  // Part: the last address byte in the part's block. Channel: the part's
  // value in the module's memory that the message sets too, or kNoOffset.
  uint8_t partOffset = kNoOffset;
  gs::Address address = 0;  // System, PartialReserve: the address
  // Channel: the stored message on channel 0 (its values are placeholders).
  std::array<uint8_t, 7> message{};
  uint8_t messageBytes = 0;

  static constexpr uint8_t kNoOffset = 0xFF;
};

namespace detail {
constexpr ParameterTarget Part(gs::GsPart offset) {
  return {ParameterTarget::Kind::Part, static_cast<uint8_t>(offset)};
}
constexpr ParameterTarget System(int a2, int a3) {
  return {ParameterTarget::Kind::System, ParameterTarget::kNoOffset, gs::MakeAddress(0x40, a2, a3)};
}
template <typename... Bytes>
constexpr ParameterTarget Channel(uint8_t partOffset, Bytes... bytes) {
  return {ParameterTarget::Kind::Channel,
          partOffset,
          0,
          {static_cast<uint8_t>(bytes)...},
          static_cast<uint8_t>(sizeof...(bytes))};
}
constexpr uint8_t Offset(gs::GsPart offset) { return static_cast<uint8_t>(offset); }
}  // namespace detail

// By parameter index 0-30.
inline constexpr std::array<ParameterTarget, 31> kParameterTargets = {{
    {},
    detail::Part(gs::GsPart::VibratoRate),
    detail::Part(gs::GsPart::VibratoDepth),
    detail::Part(gs::GsPart::VibratoDelay),
    detail::Part(gs::GsPart::Cutoff),
    detail::Part(gs::GsPart::Resonance),
    detail::Part(gs::GsPart::Attack),
    detail::Part(gs::GsPart::Decay),
    detail::Part(gs::GsPart::Release),
    detail::Part(gs::GsPart::VelocityDepth),
    detail::Part(gs::GsPart::VelocityOffset),
    {ParameterTarget::Kind::PartialReserve, ParameterTarget::kNoOffset, gs::address::kVoiceReserve},
    detail::Channel(detail::Offset(gs::GsPart::Program), 0xC0, 0x00),
    detail::Channel(detail::Offset(gs::GsPart::Level), 0xB0, 0x07, 0x64),
    detail::Channel(detail::Offset(gs::GsPart::Pan), 0xB0, 0x0A, 0x40),
    detail::Channel(detail::Offset(gs::GsPart::ReverbSend), 0xB0, 0x5B, 0x40),
    detail::Channel(detail::Offset(gs::GsPart::ChorusSend), 0xB0, 0x5D, 0x00),
    detail::Channel(detail::Offset(gs::GsPart::ToneBank), 0xB0, 0x00, 0x00, 0xC0, 0x00),
    // RPN 0 (bend range) selected, then its data entry.
    detail::Channel(ParameterTarget::kNoOffset, 0xB0, 0x65, 0x00, 0x64, 0x00, 0x06, 0x04),
    detail::Part(gs::GsPart::ReceiveChannel),
    detail::System(0x01, 0x30),  // reverb macro
    detail::System(0x01, 0x32),  // reverb pre-LPF
    detail::System(0x01, 0x33),  // reverb level
    detail::System(0x01, 0x34),  // reverb time
    detail::System(0x01, 0x35),  // reverb delay feedback
    detail::System(0x01, 0x38),  // chorus macro
    detail::System(0x01, 0x3A),  // chorus level
    detail::System(0x01, 0x3B),  // chorus feedback
    detail::System(0x01, 0x3C),  // chorus delay
    detail::System(0x01, 0x3E),  // chorus depth
    detail::System(0x00, 0x04),  // master volume
}};

// The address of a part value (rows 1-10 and 19, and the memory's value of
// rows 11-17) of part 1-16, or nothing.
constexpr std::optional<gs::Address> PartValueAddress(int index, int part) {
  if (index < 0 || index >= static_cast<int>(kParameterTargets.size()) || part < 1 || part > kParts)
    return std::nullopt;
  const ParameterTarget& target = kParameterTargets[static_cast<size_t>(index)];
  if (target.kind == ParameterTarget::Kind::PartialReserve)
    return target.address + static_cast<gs::Address>(gs::GsBlockOfPart(part - 1));
  if (target.partOffset == ParameterTarget::kNoOffset) return std::nullopt;
  return gs::address::PartValue(part - 1, target.partOffset);
}

}  // namespace tavlo::midi
