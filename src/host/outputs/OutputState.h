#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace tavlo::host::outputs {

// What the program shows about one open output, shared between the output
// (which may change it from its own threads) and the window's title.
class OutputState {
 public:
  explicit OutputState(std::string description) : description_(std::move(description)) {}

  // Where the sound goes, in the user's words: "JACK midi-monitor".
  const std::string& Description() const { return description_; }

  // A hardware port that has gone away; messages are dropped and counted
  // until it returns.
  bool Lost() const { return lost_; }
  void SetLost(bool lost) { lost_ = lost; }
  uint64_t Dropped() const { return dropped_; }
  void CountDropped() { ++dropped_; }
  uint64_t TakeDropped() { return dropped_.exchange(0); }

  // A virtual port's first reader has connected: the module behind it has
  // missed the start-up's messages. Taken once.
  void NoteFirstReader() { firstReader_ = true; }
  bool TakeFirstReader() { return firstReader_.exchange(false); }

  // The title's words for this output now.
  std::string Shown() const {
    if (!lost_) return description_;
    return description_ + " (lost, " + std::to_string(dropped_) + " dropped)";
  }

 private:
  std::string description_;
  std::atomic<bool> lost_ = false;
  std::atomic<uint64_t> dropped_ = 0;
  std::atomic<bool> firstReader_ = false;
};

}  // namespace tavlo::host::outputs
