#pragma once

#include <array>
#include <cstdint>

namespace tavlo::host {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCells = kTextColumns * kTextRows;

// A cell's attribute: colour number 0-7 (black, blue, green, cyan, red,
// magenta, yellow, white) in the low bits, plus the reverse-video flag.
struct TextAttribute {
  static constexpr uint8_t kColourMask = 0x07;
  static constexpr uint8_t kReverse = 0x08;
  static constexpr uint8_t Make(int colour, bool reverse) {
    return static_cast<uint8_t>((colour & kColourMask) | (reverse ? kReverse : 0));
  }
};

// One character cell. Text is CP932 bytes: a double-byte character takes two
// neighbouring cells holding its lead and trail byte.
struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  bool operator==(const TextCell&) const = default;
};

using TextPage = std::array<TextCell, kTextCells>;

// The 80x25 text plane with its hidden backup page. Rows and columns are
// 0-based here; the console layer speaks the 1-based packed positions.
class TextPlane {
 public:
  TextPlane() { Clear(); }

  const TextCell& At(int row, int column) const { return visible_[Index(row, column)]; }
  void Put(int row, int column, TextCell cell) {
    if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns) return;
    // Printing what a cell shows already is no change to show.
    if (visible_[Index(row, column)] == cell) return;
    visible_[Index(row, column)] = cell;
    ++version_;
  }
  void Clear(uint8_t attribute = 7) {
    visible_.fill(TextCell{' ', attribute});
    ++version_;
  }
  // Clears rows first..last (0-based, inclusive).
  void ClearRows(int first, int last, uint8_t attribute = 7) {
    for (int r = first; r <= last; ++r)
      for (int c = 0; c < kTextColumns; ++c) visible_[Index(r, c)] = TextCell{' ', attribute};
    ++version_;
  }
  // Moves rows first+1..last up by one and blanks the last row.
  void ScrollUp(int first, int last, uint8_t attribute = 7) {
    for (int r = first; r < last; ++r)
      for (int c = 0; c < kTextColumns; ++c) visible_[Index(r, c)] = visible_[Index(r + 1, c)];
    for (int c = 0; c < kTextColumns; ++c) visible_[Index(last, c)] = TextCell{' ', attribute};
    ++version_;
  }

  void SaveToBackup() { backup_ = visible_; }
  // Copies the first `cells` cells back (1920 = rows 1-24).
  void RestoreFromBackup(int cells) {
    for (int i = 0; i < cells && i < kTextCells; ++i) visible_[i] = backup_[i];
    ++version_;
  }

  const TextPage& Visible() const { return visible_; }
  const TextPage& Backup() const { return backup_; }

  // The hardware cursor: where it is drawn and whether it shows.
  struct Cursor {
    int row = 0;
    int column = 0;
    bool shown = false;
    int firstLine = 14;
    int lastLine = 15;
    bool operator==(const Cursor&) const = default;
  };
  const Cursor& GetCursor() const { return cursor_; }
  void SetCursor(const Cursor& cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    ++version_;
  }

  // Bumped by every change, so a frontend redraws only when needed.
  uint64_t Version() const { return version_; }

 private:
  static int Index(int row, int column) { return row * kTextColumns + column; }
  TextPage visible_{};
  TextPage backup_{};
  Cursor cursor_{};
  uint64_t version_ = 0;
};

}  // namespace tavlo::host
