#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/EditingScreen.h"
#include "params/ParameterModel.h"

namespace tavlo::tools {

// The Map1 window: level, pan, reverb, chorus and pitch of drum map 1 for
// ten notes at a time, the rhythm part's kit names beside them. The cursor
// row stays on the sixth line and the list scrolls under it; changes go out
// as GS drum setup messages, RETURN plays the note on part 10.
class DrumWindow final : public params::EditingScreen {
 public:
  static constexpr int kFirstTopNote = 22, kLastTopNote = 83, kStartTopNote = 30;

  DrumWindow(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath,
             params::ScreenHost& host);

  // Runs until ESC (Done) or a common key that ends it (Key; the key stays
  // in lastKey for the command loop).
  params::ScreenEnd Run() override;
  // The value under the cursor: the chosen column of the note on the
  // cursor row (only notes with values take one).
  bool SetHighlightedValue(int value) override;
  void ShowModel() override { Redraw(); }

  // The first note of the list; kept between openings.
  int TopNote() const { return topNote_; }

 private:
  int CursorNote() const { return topNote_ + 5; }
  uint8_t& CursorValue();
  void SetValue(int value);
  // The value under the cursor to the module.
  void Send();
  void PlayNote();
  void Redraw();
  void Close(int part);

  int topNote_ = kStartTopNote;
  int column_ = 0;
};

}  // namespace tavlo::tools
