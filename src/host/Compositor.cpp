/*
 * Draws the text screen over the graphics screen into a buffer of 24-bit colours, either whole or
 * only where something changed. Each cell is painted as graphics first and glyph second, and the
 * cursor goes on after all cells. The incremental path compares both planes with a record of what
 * was last shown, repaints the cells that differ and then updates that record. It relies on the
 * output buffer still holding the previous picture, since untouched cells are not written.
 */
#include "host/Compositor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavlo::host {
namespace {

// Bytes 0xA0 to 0xDF lie between the two ranges and stay single-width characters.
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

constexpr int kCellWidth = 8, kCellHeight = 16;
// Text rows and graphics bands coincide, which lets ComposeChanged use a row number as a band
// number.
static_assert(kCellHeight == GraphicsPlane::kBandHeight && kTextRows == GraphicsPlane::kBands);

// Composes cells of one screen into out.
class CellPainter {
 public:
  CellPainter(const TextPlane& text, const GraphicsPlane& graphics, const Font& font,
              std::span<uint32_t> out)
      : text_(text), graphics_(graphics), font_(font), out_(out) {
    // The colours are converted once here, so a painter must not outlive a change of palette or
    // mode.
    const bool sixteen = graphics.Mode() == ColourMode::Sixteen;
    for (int i = 0; i < 16; ++i)
      palette_[i] =
          Rgb12ToRgb24(sixteen ? graphics.PaletteEntry(i) : GraphicsPlane::DigitalColour(i));
  }

  // A double-byte pair starts at this cell.
  bool PairAt(int row, int column) const {
    // The last column cannot start a pair, and testing that first keeps the read of the next cell
    // inside the row. A trail byte may itself look like a lead byte (0x81 is both), so a row must
    // be walked from the left, stepping over whole pairs.
    return column + 1 < kTextColumns && IsLeadByte(text_.At(row, column).character) &&
           IsTrailByte(text_.At(row, column + 1).character);
  }

  // The cell (and the second cell of a pair starting here): graphics, then
  // the glyph. Returns the number of cells drawn.
  int Cell(int row, int column) {
    const bool pair = PairAt(row, column);
    Background(row, column);
    const TextCell& cell = text_.At(row, column);
    if (pair) {
      // A pair the font has no glyph for shows as two blank cells rather
      // than a stray trail-byte character.
      Background(row, column + 1);
      const TextCell& next = text_.At(row, column + 1);
      const Font::FullGlyph* glyph = font_.FullWidth(cell.character, next.character);
      for (int line = 0; line < kCellHeight; ++line) {
        const uint16_t bits = glyph ? (*glyph)[line] : 0;
        // The high byte is the left half and the low byte the right, each in its own cell's
        // attribute: 0xF00F lights the four leftmost and the four rightmost pixels.
        Paint(row, column, line, static_cast<uint8_t>(bits >> 8), cell.attribute);
        Paint(row, column + 1, line, static_cast<uint8_t>(bits & 0xFF), next.attribute);
      }
      return 2;
    }
    const Font::HalfGlyph& glyph = font_.HalfWidth(cell.character);
    for (int line = 0; line < kCellHeight; ++line)
      Paint(row, column, line, glyph[line], cell.attribute);
    return 1;
  }

  void Cursor() {
    const TextPlane::Cursor& cursor = text_.GetCursor();
    if (!cursor.shown || cursor.row < 0 || cursor.row >= kTextRows || cursor.column < 0 ||
        cursor.column >= kTextColumns)
      return;
    // The mask keeps the colour and drops the reverse bit; with it, the full slice 0xFF would
    // paint nothing.
    const uint8_t attribute = text_.At(cursor.row, cursor.column).attribute & 7;
    for (int line = cursor.firstLine; line <= cursor.lastLine && line < kCellHeight; ++line)
      if (line >= 0) Paint(cursor.row, cursor.column, line, 0xFF, attribute);
  }

 private:
  // Overwrites every pixel of the cell, which also removes the old glyph or cursor. Hidden
  // graphics give colour 0.
  void Background(int row, int column) {
    const auto& pixels = graphics_.Pixels();
    for (int line = 0; line < kCellHeight; ++line) {
      const size_t at =
          static_cast<size_t>((row * kCellHeight + line) * kScreenWidth + column * kCellWidth);
      for (int x = 0; x < kCellWidth; ++x)
        out_[at + x] = graphics_.Shown() ? palette_[pixels[at + x]] : 0u;
    }
  }

  // One 8-pixel-wide slice of a cell; `bits` has bit 7 at the left.
  void Paint(int row, int column, int line, uint8_t bits, uint8_t attribute) {
    const uint32_t colour = Rgb12ToRgb24(GraphicsPlane::DigitalColour(attribute & 7));
    const bool reverse = (attribute & TextAttribute::kReverse) != 0;
    uint32_t* dst = out_.data() + (row * kCellHeight + line) * kScreenWidth + column * kCellWidth;
    for (int x = 0; x < kCellWidth; ++x) {
      const bool on = (bits & (0x80 >> x)) != 0;
      // Pixels not selected keep the graphics behind them. Bits 0xF0 colour the left four pixels,
      // or the right four in reverse.
      if (on != reverse) dst[x] = colour;
    }
  }

  const TextPlane& text_;
  const GraphicsPlane& graphics_;
  const Font& font_;
  std::span<uint32_t> out_;
  std::array<uint32_t, 16> palette_{};
};

bool SameBlock(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int row, int column) {
  for (int line = 0; line < kCellHeight; ++line) {
    const size_t at =
        static_cast<size_t>((row * kCellHeight + line) * kScreenWidth + column * kCellWidth);
    if (std::memcmp(a.data() + at, b.data() + at, kCellWidth) != 0) return false;
  }
  return true;
}

}  // namespace

void Compose(const TextPlane& text, const GraphicsPlane& graphics, const Font& font,
             std::span<uint32_t> out) {
  CellPainter painter(text, graphics, font, out);
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns;) column += painter.Cell(row, column);
  painter.Cursor();
}

// Returns the first changed row and sets lastRow to the last one. When nothing changed these are
// kTextRows and -1, so a loop from first to last does not run.
int ComposeChanged(const TextPlane& text, const GraphicsPlane& graphics, const Font& font,
                   std::span<uint32_t> out, ComposedScreen& shown, int& lastRow) {
  std::array<uint16_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[i] = graphics.PaletteEntry(i);
  // These settings can affect every cell, so a change in one of them redraws the whole screen.
  const bool whole = !shown.valid || palette != shown.palette || graphics.Mode() != shown.mode ||
                     graphics.Shown() != shown.graphicsShown;
  const TextPlane::Cursor& cursor = text.GetCursor();
  int firstRow = kTextRows;
  lastRow = -1;
  if (whole) {
    Compose(text, graphics, font, out);
    shown.pixels = graphics.Pixels();
    for (int band = 0; band < GraphicsPlane::kBands; ++band)
      shown.bandVersions[band] = graphics.BandVersion(band);
    firstRow = 0;
    lastRow = kTextRows - 1;
  } else {
    CellPainter painter(text, graphics, font, out);
    const auto cursorCell = [](const TextPlane::Cursor& c, int row, int column) {
      return c.shown && c.row == row && c.column == column;
    };
    const size_t bandBytes = static_cast<size_t>(kCellHeight * kScreenWidth);
    for (int row = 0; row < kTextRows; ++row) {
      const size_t band = static_cast<size_t>(row) * bandBytes;
      // A band nothing was drawn in since is as shown; one drawn in may
      // have been drawn back as it was.
      const bool graphicsChanged =
          graphics.BandVersion(row) != shown.bandVersions[row] &&
          std::memcmp(graphics.Pixels().data() + band, shown.pixels.data() + band, bandBytes) != 0;
      // Recorded even when the pixels turned out equal, which spares the next call the same
      // comparison.
      shown.bandVersions[row] = graphics.BandVersion(row);
      const bool textChanged = !std::equal(text.Visible().begin() + row * kTextColumns,
                                           text.Visible().begin() + (row + 1) * kTextColumns,
                                           shown.text.begin() + row * kTextColumns);
      // The row the cursor left counts as well as the one it is in now, as the old cursor has to
      // be erased.
      const bool cursorHere =
          (cursor.shown && cursor.row == row) || (shown.cursor.shown && shown.cursor.row == row);
      if (!graphicsChanged && !textChanged && !(cursorHere && !(cursor == shown.cursor))) continue;
      firstRow = std::min(firstRow, row);
      lastRow = row;
      for (int column = 0; column < kTextColumns;) {
        // A pair is drawn as one; a change in either of its cells, or in
        // the cell before (which may have been the lead byte), redraws it.
        const int width = painter.PairAt(row, column) ? 2 : 1;
        bool dirty = false;
        for (int c = std::max(column - 1, 0); c < column + width; ++c) {
          const size_t i = static_cast<size_t>(row * kTextColumns + c);
          if (!(text.Visible()[i] == shown.text[i])) dirty = true;
        }
        // A cell is also redrawn when the cursor entered or left it, or stayed but changed, for
        // instance in its lines. Painting alone could not shrink a cursor.
        for (int c = column; c < column + width && !dirty; ++c)
          if ((graphicsChanged && !SameBlock(graphics.Pixels(), shown.pixels, row, c)) ||
              cursorCell(cursor, row, c) != cursorCell(shown.cursor, row, c) ||
              (cursorCell(cursor, row, c) && !(cursor == shown.cursor)))
            dirty = true;
        // A clean pair is skipped as a whole, so the walk splits the row into pairs just as
        // Compose does.
        column += dirty ? painter.Cell(row, column) : width;
      }
      // Copied only after the row's cells are done, because SameBlock needs the old pixels until
      // then.
      if (graphicsChanged)
        std::memcpy(shown.pixels.data() + band, graphics.Pixels().data() + band, bandBytes);
    }
    // Redrawing the cell under the cursor wipes it, so it is painted again on each call; over an
    // untouched cell this gives the same pixels.
    painter.Cursor();
  }
  // The record is updated last, since the comparisons above need the previous state.
  shown.valid = true;
  shown.text = text.Visible();
  shown.palette = palette;
  shown.mode = graphics.Mode();
  shown.graphicsShown = graphics.Shown();
  shown.cursor = cursor;
  return firstRow;
}

}  // namespace tavlo::host
