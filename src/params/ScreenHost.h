#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "params/ModelAddresses.h"

namespace tavlo::params {

// What the editing screens need from the program around them: the common key
// handler of the command loop and the link to the resident player. The app
// implements it; tests fake it.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // Handles a key the screen does not; sets flag to -1 when the screen must
  // end and leave the key in lastKey for the command loop.
  virtual void CommonKeys(int& flag) = 0;
  // The command or screen in force (4 = Part2).
  virtual int CurrentMode() const = 0;
  // The resident player's version word, 0 without a player.
  virtual uint16_t PlayerVersionWord() const { return 0; }
  // Marks the player monitor's follow-cache entries first..last as not yet seen.
  virtual void MarkFollowCacheUnseen(int first, int last) {
    (void)first;
    (void)last;
  }
  // The lines of the configuration file's section whose header begins with
  // "[" + name, into lines (sized by the caller); returns how many it counted,
  // -1 when the file cannot be read.
  virtual int GetSectionLines(std::string_view name, std::vector<std::string>& lines) {
    (void)name;
    (void)lines;
    return -1;
  }
  // While a window that the player monitor does not draw is open: the
  // model values the monitor took from the module, after each pass that
  // took any (an empty function: none).
  using ModuleCellsShown = std::function<void(const std::vector<ModelCell>& cells)>;
  virtual void OnModuleCells(ModuleCellsShown shown) { (void)shown; }
  // A screen that reads its keys without a key wait says when one has been
  // handled, as a key wait does.
  virtual void KeyHandled(int keyCode) { (void)keyCode; }
  // Writes one byte into the player's controller state tables (offset as the
  // player's table layout gives it).
  virtual void WritePlayerController(int offset, uint8_t value) {
    (void)offset;
    (void)value;
  }
};

}  // namespace tavlo::params
