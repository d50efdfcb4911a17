#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "params/ScreenHost.h"

namespace tavlo::kit {

// The command loop's side of a screen: a function key or TAB ends the
// screen; the mode, the player's version word and the configuration section
// are what the caller sets; the follow-cache marks and the controller writes
// are kept.
class FakeScreenHost final : public params::ScreenHost {
 public:
  explicit FakeScreenHost(console::Console& console) : console_(console) {}

  void CommonKeys(int& flag) override;
  int CurrentMode() const override { return mode; }
  uint16_t PlayerVersionWord() const override { return versionWord; }
  void MarkFollowCacheUnseen(int first, int last) override { unseen.emplace_back(first, last); }
  // The section's lines whatever its name; -1 (unreadable) without one.
  int GetSectionLines(std::string_view name, std::vector<std::string>& lines) override;
  void WritePlayerController(int offset, uint8_t value) override {
    controllerWrites.emplace_back(offset, value);
  }

  int mode = 2;
  uint16_t versionWord = 0;
  std::optional<std::vector<std::string>> section;
  std::vector<std::pair<int, int>> unseen;
  std::vector<std::pair<int, uint8_t>> controllerWrites;

 private:
  console::Console& console_;
};

}  // namespace tavlo::kit
