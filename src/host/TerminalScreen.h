#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/TextPlane.h"

struct VTerm;
struct VTermScreen;

namespace tavlo::host {

// What a terminal program sees, emulated by libvterm and drawn into rows of
// the text plane: characters in CP932 (a wide character as one double-byte
// character), the eight colours, reverse video, the cursor.
class TerminalScreen {
 public:
  // The terminal covers `rows` rows of the plane from firstRow (0-based), all
  // 80 columns. reply receives what the terminal answers (cursor reports,
  // the bytes of special keys) for the program's input.
  TerminalScreen(int firstRow, int rows, std::function<void(std::string_view)> reply);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // The program's output. Two kinds of control sequence the emulation
  // cannot take are dropped: the repeat sequence (CSI n b), on which it hangs
  // when there is no character to repeat (the terminal type the programs are
  // told, xterm-color, does not offer it), and one of more than 16
  // parameters, which breaks it.
  void Feed(std::string_view bytes);
  // Draws the terminal into the plane when it changed since the last draw.
  void Draw(TextPlane& plane);

  // The special keys, sent as the terminal sends them.
  enum class Key { Up, Down, Left, Right, Home, Insert, Delete, PageUp, PageDown, Function };
  void PressKey(Key key, int functionNumber = 0);

  int Rows() const { return rows_; }

 private:
  int firstRow_;
  int rows_;
  std::function<void(std::string_view)> reply_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool changed_ = true;
  // A control sequence cut by the end of one piece of output, kept for the
  // next (see Feed).
  std::string pendingSequence_;
  int separators_ = 0;
};

}  // namespace tavlo::host
