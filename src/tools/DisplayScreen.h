#pragma once

#include <string>

#include "console/Console.h"
#include "midi/SendPath.h"
#include "params/DisplayPattern.h"
#include "params/ParameterModel.h"
#include "params/Screen.h"
#include "params/ScreenHost.h"

namespace tavlo::tools {

// The "Display" screen: edits the dot picture of the module's display,
// enlarged in the graph panel at the top right. SPACE toggles the dot under
// the blinking cursor, "S" writes TAVLO.PRT for the sequencer, and leaving
// the screen sends the picture.
class DisplayScreen final : public params::Screen {
 public:
  DisplayScreen(console::Console& console, params::ParameterModel& model, midi::SendPath& sendPath,
                params::ScreenHost& host);

  // Runs until CommonKeys ends the screen; the ending key stays in lastKey.
  params::ScreenEnd Run() override;
  void ShowModel() override;

  // The 160-byte part file of the picture.
  static std::string PartFile(const params::DisplayPattern& pattern);

  // Cursor: byte 1-48 of the pattern and bit 4 (left) to 0 (right).
  int CursorByte() const { return byte_; }
  int CursorBit() const { return bit_; }

 private:
  void OpenViewport(int fill);
  void DrawDot(int byte, int bit);
  void OutlineCursor(int colour);
  void Move(int code);
  void WritePartFile();

  console::Console& console_;
  params::ParameterModel& model_;
  midi::SendPath& sendPath_;
  params::ScreenHost& host_;
  int byte_ = 1;
  int bit_ = 4;
};

}  // namespace tavlo::tools
