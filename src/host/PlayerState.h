#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/PlayerMailbox.h"
#include "host/PlayerSegment.h"

namespace tavlo::host {

// The song's state the player keeps in its segment as it changes, so that
// a reader that looks many times a second (the editor's monitor) needs no
// service call for it: bar, tempo, volume and whether the song is paused.
// One thread writes (the player's); a sequence word, odd while it changes
// the fields, lets a reader take all of them from one moment.
class PlayerState {
 public:
  static constexpr size_t kOffset = PlayerProtocol::kStateOffset;
  static constexpr size_t kSequenceOffset = PlayerProtocol::State::kSequenceOffset;
  static constexpr size_t kBarOffset = PlayerProtocol::State::kBarOffset;
  static constexpr size_t kTempoOffset = PlayerProtocol::State::kTempoOffset;
  static constexpr size_t kVolumeOffset = PlayerProtocol::State::kVolumeOffset;
  static constexpr size_t kPausedOffset = PlayerProtocol::State::kPausedOffset;
  static constexpr size_t kSize = PlayerProtocol::State::kSize;

  struct Values {
    uint16_t bar = 1;
    uint16_t tempo = 120;
    uint16_t volume = 100;  // percent
    bool paused = false;
    bool operator==(const Values&) const = default;
  };

  explicit PlayerState(const PlayerSegment& segment) : segment_(segment) {}

  // Player side.
  void Publish(const Values& values) const;
  // nullopt when the player keeps no state here (one that predates it, or
  // a segment too small) or the writer was busy through every try.
  std::optional<Values> Read() const;

 private:
  std::atomic_ref<uint32_t> Word(size_t offset) const { return segment_.Word(kOffset + offset); }

  const PlayerSegment& segment_;
};

}  // namespace tavlo::host
