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
  // Between the mailbox and the title.
  static constexpr size_t kOffset = 0x180;
  static constexpr size_t kSequenceOffset = 0;  // 0 until the first values
  static constexpr size_t kBarOffset = 4;
  static constexpr size_t kTempoOffset = 8;
  static constexpr size_t kVolumeOffset = 12;
  static constexpr size_t kPausedOffset = 16;
  static constexpr size_t kSize = 20;
  static_assert(PlayerSegment::kMailboxOffset + PlayerMailbox::kSize <= kOffset);
  static_assert(kOffset + kSize <= PlayerSegment::kTitleOffset);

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
