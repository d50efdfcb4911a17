#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "host/Pc98Key.h"

namespace tavlo::host {

inline constexpr int kKeyGroups = 16;

// The held state of every key, as the keyboard BIOS reports it by group.
class KeyMatrix {
 public:
  void Set(Pc98Key key, bool held) {
    auto& g = groups_[KeyGroup(key)];
    g = held ? (g | KeyBit(key)) : (g & ~KeyBit(key));
  }
  bool Held(Pc98Key key) const { return (groups_[KeyGroup(key)] & KeyBit(key)) != 0; }
  uint8_t Group(int group) const { return groups_[group & 0x0F]; }
  void ReleaseAll() { groups_.fill(0); }

 private:
  std::array<uint8_t, kKeyGroups> groups_{};
};

// The key stream: each entry is one key text, a plain character or a zero
// byte followed by the extended code byte.
class KeyStream {
 public:
  void Push(std::string text) { keys_.push_back(std::move(text)); }
  std::string Pop() {
    if (keys_.empty()) return {};
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
  }
  bool Empty() const { return keys_.empty(); }
  void Clear() { keys_.clear(); }
  size_t Size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

// Extended key codes (the byte after the zero byte).
namespace KeyCodes {
inline constexpr uint8_t F1 = 59, F10 = 68, ShiftF1 = 84, ShiftF10 = 93;
inline constexpr uint8_t Vf1 = 133, Vf2 = 134;
inline constexpr uint8_t Up = 72, Left = 75, Right = 77, Down = 80;
inline constexpr uint8_t RollDown = 73, RollUp = 81, Ins = 82, Del = 83;
inline constexpr uint8_t HomeClr = 71, Help = 79, ShiftHomeClr = 119;
}  // namespace KeyCodes

inline std::string ExtendedKey(uint8_t code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

}  // namespace tavlo::host
