#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "midi/PlayerLink.h"

namespace tavlo::midi::testing {

// A resident player inside the test: the tables in a byte array, the
// services answered from fields (and, with keepsState, kept in the segment
// for reading without a call), every call written to a log.
class FakePlayerCalls final : public PlayerCalls {
 public:
  static constexpr uint16_t kTitle = 0x200, kColours = 0x250, kNotes = 0x280, kControllers = 0x300,
                            kSongPath = 0x600;

  struct Call {
    uint16_t ax, dx;
    std::vector<uint8_t> bytes;  // what 29h handed over
    uint64_t at;                 // the clock when it came
  };

  bool Resident() const override { return resident; }
  uint16_t VersionWord() const override { return resident ? version : 0; }
  std::optional<uint16_t> CallPlayer(uint16_t ax, uint16_t dx) override {
    if (!resident) return std::nullopt;
    calls.push_back({ax, dx, {}, clock ? clock() : 0});
    switch (ax >> 8) {
      case 0x00:
        return version;
      case 0x01:
        return interfaceNumber;
      case 0x04:
        return kTitle;
      case 0x05:
        return kSongPath;
      case 0x06:
        return kControllers;
      case 0x07:
        return kNotes;
      case 0x08:
        return kColours;
      case 0x10:
        return bar;
      case 0x12:
        return tempo;
      case 0x21:
        paused = dx == 1;
        return 0;
      case 0x22:
        if (dx == 0x00FF) return volume;
        if (!settingVolumeAnswers) return std::nullopt;
        volume = dx;
        return 0;
      default:
        return 0;
    }
  }
  bool SendThrough(std::span<const uint8_t> data) override {
    if (!resident) return false;
    calls.push_back({0x2900, 0, {data.begin(), data.end()}, clock ? clock() : 0});
    return true;
  }
  uint8_t ReadByte(uint16_t address, size_t index) const override {
    const size_t at = size_t{address} + index;
    return at < memory.size() ? memory[at] : 0;
  }
  void WriteByte(uint16_t address, size_t index, uint8_t value) override {
    const size_t at = size_t{address} + index;
    if (at < memory.size()) memory[at] = value;
  }

  std::optional<host::PlayerState::Values> State() override {
    if (!resident || !keepsState) return std::nullopt;
    return host::PlayerState::Values{bar, tempo, volume, paused};
  }

  bool LookAgain() override {
    if (!resident && comesBack) resident = true;
    return resident;
  }
  uint32_t SongGeneration() const override { return songGeneration; }
  std::optional<uint32_t> Changes() const override { return resident ? changes : std::nullopt; }
  bool WatchChanges(uint32_t seen) override {
    if (!Changes()) return false;
    watched = seen;
    return true;
  }
  const host::PlayerSegment* Segment() const override { return resident ? segment : nullptr; }

  // The calls of one service (AH).
  std::vector<Call> Of(uint8_t service) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.ax >> 8 == service) out.push_back(c);
    return out;
  }
  void Put(uint16_t address, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) memory[address + i] = static_cast<uint8_t>(text[i]);
  }

  bool resident = true;
  uint16_t version = 0x4061;
  uint16_t interfaceNumber = 0;
  uint16_t bar = 1, tempo = 120, volume = 100;
  bool paused = false;
  bool keepsState = false;           // bar, tempo, volume and pause in the segment
  bool settingVolumeAnswers = true;  // false: a player held up past each call's patience
  bool comesBack = false;            // a player is found again once this one has ended
  uint32_t songGeneration = 0;
  std::optional<uint32_t> changes;  // the change word; none: a player that keeps none
  std::optional<uint32_t> watched;  // the count the last watch was for
  std::array<uint8_t, 0x1600> memory{};
  std::vector<Call> calls;
  std::function<uint64_t()> clock;
  const host::PlayerSegment* segment = nullptr;  // for the module's memory
};

}  // namespace tavlo::midi::testing
