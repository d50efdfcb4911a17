#pragma once

#include <string>

#include "console/Console.h"

namespace tavlo::files {

// A one-line input field of a fixed width that holds a longer text: the
// text scrolls inside the field so that its end and the cursor stay in
// view. Characters are appended and BS takes the last one (a double-byte
// character as a whole); RETURN, ESC and the cursor keys end the edit.
class FieldEditor {
 public:
  FieldEditor(console::Console& console, int row, int column, int width, size_t maxLength);

  // Edits text (CP932) in place; endKey gets the key that ended it.
  void Edit(std::string& text, std::string& endKey);

  // The part of text the field shows: its tail, cut at a character boundary
  // so that it leaves one column free for the cursor.
  static std::string VisibleTail(const std::string& text, int width);
  // The head of text that fits in width columns, cut at a character boundary.
  static std::string FitColumns(const std::string& text, int width);

 private:
  void Show(const std::string& text);

  console::Console& console_;
  int row_, column_, width_;
  size_t maxLength_;
};

}  // namespace tavlo::files
