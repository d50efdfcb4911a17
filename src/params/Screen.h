#pragma once

namespace tavlo::params {

// How a screen or command the command loop ran came to its end.
enum class ScreenEnd {
  // The common keys ended it: the key in lastKey chooses what runs next.
  Key,
  // A pop-up that finished its work: back to the screen it was chosen from.
  Done,
  // Everything was drawn afresh and lastKey set; the loop goes on without a beep.
  Restarted,
};

// What the command loop runs for a mode: an editing screen, a pop-up or a
// command. One class per mode, named in the command table's row.
class Screen {
 public:
  virtual ~Screen() = default;
  // Runs until the common keys set the flag to end (the key that ended it
  // stays in lastKey) or until the work is done.
  virtual ScreenEnd Run() = 0;
  // HELP's "/n" while the screen runs: the value it highlights becomes n
  // (held to its range, with a beep when outside), is sent and shown as
  // the screen's own keys would. False when it highlights no value.
  virtual bool SetHighlightedValue(int value) {
    (void)value;
    return false;
  }
  // The model changed under the running screen (undo, redo, compare): it
  // shows its values afresh.
  virtual void ShowModel() {}
};

}  // namespace tavlo::params
