/*
 * Treats the caller's string as the whole state of an edit: an accepted key changes it, and Show
 * then redraws the field from its tail. Lengths are counted in CP932 bytes, which match screen
 * columns because a double-byte character takes two of each. Character boundaries are found by
 * scanning from the start, since a trail byte can look like a single-byte character when read
 * backwards.
 */
#include "files/FieldEditor.h"

#include <vector>

#include "host/TextEncoding.h"

namespace tavlo::files {

namespace {

// Start offsets of the characters of a CP932 text.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    // A lead byte at the very end of the text counts as one byte, so the scan cannot step past the
    // end.
    const bool doubleByte =
        host::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    i += doubleByte ? 2 : 1;
  }
  return starts;
}

}  // namespace

FieldEditor::FieldEditor(console::Console& console, int row, int column, int width,
                         size_t maxLength)
    : console_(console), row_(row), column_(column), width_(width), maxLength_(maxLength) {}

std::string FieldEditor::VisibleTail(const std::string& text, int width) {
  const size_t room = static_cast<size_t>(width > 1 ? width - 1 : 0);
  if (text.size() <= room) return text;
  // The first start whose remainder fits gives the longest tail of whole characters. With width 5
  // the room is 4: starts 0, 1, 2 and 4 in a 6-byte text give the tail from 2.
  for (const size_t start : CharacterStarts(text))
    if (text.size() - start <= room) return text.substr(start);
  return {};
}

std::string FieldEditor::FitColumns(const std::string& text, int width) {
  const size_t room = static_cast<size_t>(width > 0 ? width : 0);
  const std::vector<size_t> starts = CharacterStarts(text);
  size_t end = 0;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t next = k + 1 < starts.size() ? starts[k + 1] : text.size();
    if (next > room) break;
    end = next;
  }
  return text.substr(0, end);
}

void FieldEditor::Show(const std::string& text) {
  const std::string visible = VisibleTail(text, width_);
  console_.LocateRowColumn(row_, column_);
  console_.Print(visible);
  // The spaces wipe what a longer text left in the field before.
  console_.Print(std::string(static_cast<size_t>(width_) - visible.size(), ' '));
  console_.LocateRowColumn(row_, column_ + static_cast<int>(visible.size()), true);
}

void FieldEditor::Edit(std::string& text, std::string& endKey) {
  console_.Machine().DiscardKeys();  // typed ahead (auto-repeat); a script's keys stay
  Show(text);
  for (;;) {
    const std::string key = console_.ReadKeyNoWait();
    if (key.empty()) {
      console_.Machine().IdleWait();
      continue;
    }
    const int code = console::Console::KeyCode(key);
    if (code >= 32 && code <= 223) {
      if (text.size() + key.size() > maxLength_) {
        console_.Beep();
        continue;
      }
      text += key;
    } else if (code == console::Key::Backspace) {
      if (text.empty()) {
        console_.Beep();
        continue;
      }
      // The start of the last character becomes the new length; back() needs the empty test above.
      text.resize(CharacterStarts(text).back());
    } else if (code == console::Key::Return || code == console::Key::Esc ||
               code == console::Key::Up || code == console::Key::Down ||
               code == console::Key::Right || code == console::Key::Left) {
      endKey = key;
      return;
    } else {
      continue;
    }
    Show(text);
  }
}

}  // namespace tavlo::files
