/*
 * Puts text, graphics and keys of the editor onto host::Machine. Print splits its bytes into cells
 * and controls and keeps a 1-based position, with a scroll held back after a full last row; the
 * plane's 0-based cursor is brought in line at the end. Drawing goes from the caller's coordinates
 * through the viewport to the screen and is clipped there. Keys come from keysAhead_ first and
 * then from the machine, and WaitKey runs the hooks while it waits for one.
 */
#include "console/Console.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/TextEncoding.h"

namespace tavlo::console {
namespace {

constexpr int kRows = host::kTextRows;
constexpr int kColumns = host::kTextColumns;
// Cells of rows 1-24: row 25 is not restored under a pop-up.
constexpr int kRestoredCells = 24 * kColumns;

// Graphics coordinates are 16-bit on the original; keeping them in that
// range bounds every drawing loop.
int ClampCoordinate(int v) { return std::clamp(v, -32768, 32767); }

// Every value here is 0 to 7, what eight-colour mode can show, so several roles share a colour.
constexpr ColourRoles kEightColourRoles{.colDesk = 0,
                                        .colShadow = 1,
                                        .colLight = 5,
                                        .colDim = 0,
                                        .colBar = 1,
                                        .colAccent = 4,
                                        .colMark = 2,
                                        .colDeep = 0,
                                        .colGroupA = 3,
                                        .colGroupB = 5,
                                        .colRhythm = 1,
                                        .colPanel = 0};
constexpr ColourRoles kSixteenColourRoles{};

struct PaletteValue {
  int index;
  int value;
};
// Entry 9 first, then the others in the order the screen set-up writes them.
constexpr PaletteValue kSixteenColourPalette[] = {
    {9, 0xC62},  {0, 0xB98},  {1, 0x444},  {5, 0xDDD},  {8, 0x448},  {10, 0xE82},
    {11, 0x145}, {12, 0xF58}, {13, 0xAFB}, {14, 0x282}, {15, 0x254},
};

// Writes a palette entry and tells whether the hardware took it.
bool WritePaletteEntry(host::GraphicsPlane& graphics, int index, int value) {
  // Reading the masked value back is the test for an analogue palette: SetUpScreen falls back to
  // eight colours when one entry differs.
  const auto rgb = static_cast<uint16_t>(value & 0x0FFF);
  graphics.SetPaletteEntry(index, rgb);
  return graphics.PaletteEntry(index) == rgb;
}

}  // namespace

// The plane's cursor must match row_ and column_ before anything is printed.
Console::Console(host::Machine& machine) : machine_(machine) { SyncCursor(); }

// --- text ----------------------------------------------------------------------

void Console::Locate(int packedPosition) {
  // The position is row * 100 + column: 2502 is row 25, column 2.
  LocateRowColumn(packedPosition / 100, packedPosition % 100);
}

void Console::LocateRowColumn(int row, int column) {
  // Positions outside the screen go to the nearest cell, so that the writes that follow stay
  // inside the text plane.
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  // Moving the cursor drops a scroll still owed; otherwise the next character would scroll the
  // window and land in column 1.
  wrapPending_ = false;
  SyncCursor();
}

void Console::LocateRowColumn(int row, int column, bool cursorShown, int firstLine, int lastLine) {
  LocateRowColumn(row, column);
  if (cursorShown)
    ShowCursor(firstLine, lastLine);
  else
    HideCursor();
}

// The cursor is read, changed and written back, so its position stays as it was. Its lines are
// limited to 0 to 15.
void Console::ShowCursor(int firstLine, int lastLine) {
  host::TextPlane::Cursor cursor = machine_.Text().GetCursor();
  cursor.shown = true;
  cursor.firstLine = std::clamp(firstLine, 0, 15);
  cursor.lastLine = std::clamp(lastLine, 0, 15);
  machine_.Text().SetCursor(cursor);
}

void Console::HideCursor() {
  host::TextPlane::Cursor cursor = machine_.Text().GetCursor();
  cursor.shown = false;
  machine_.Text().SetCursor(cursor);
}

// PutCharacter and PutDoubleByte don't call this; Print does so once after its whole text. Code
// that changes row_ or column_ must end with it, or the cursor shows at the old place.
void Console::SyncCursor() {
  host::TextPlane::Cursor cursor = machine_.Text().GetCursor();
  cursor.row = row_ - 1;
  cursor.column = column_ - 1;
  machine_.Text().SetCursor(cursor);
}

void Console::SetColour(int colour) { attribute_ = host::TextAttribute::Make(colour, false); }

// A cell holds one colour and a reverse flag. Foreground 0 on a colour is that colour reversed, so
// (0, 5) gives 5 in reverse; in other pairs the background is dropped, so (7, 1) gives plain 7.
void Console::SetColourPair(int foreground, int background) {
  if (foreground == 0 && background != 0)
    attribute_ = host::TextAttribute::Make(background, true);
  else
    attribute_ = host::TextAttribute::Make(foreground, false);
}

// Cleared and scrolled-in cells take the current colour, never reverse.
uint8_t Console::ClearAttribute() const {
  return host::TextAttribute::Make(attribute_ & host::TextAttribute::kColourMask, false);
}

// A new line from this row scrolls the window (or, below the window on the
// last screen row, stays on that row) instead of moving down.
bool Console::RowNeedsScroll() const { return row_ == windowBottom_ || row_ >= kRows; }

// After the last column: go to column 1 of the next row, but leave a scroll
// pending until something is printed there, so filling the last row does not
// scroll the screen.
void Console::AdvanceRow() {
  column_ = 1;
  if (RowNeedsScroll())
    wrapPending_ = true;
  else
    ++row_;
}

// Carries out the scroll that AdvanceRow left open. With the window at rows 1 to 25, 80 characters
// from column 1 of row 25 scroll nothing; the 81st first scrolls the window and then goes into
// column 1.
void Console::WrapIfPending() {
  if (!wrapPending_) return;
  wrapPending_ = false;
  // The scroll can also be pending on row 25 below a shorter window; then nothing moves and row 25
  // is overwritten from column 1.
  if (row_ == windowBottom_)
    machine_.Text().ScrollUp(windowTop_ - 1, windowBottom_ - 1, ClearAttribute());
  column_ = 1;
}

void Console::PutCharacter(uint8_t character) {
  WrapIfPending();
  machine_.Text().Put(row_ - 1, column_ - 1, host::TextCell{character, attribute_});
  if (column_ == kColumns)
    AdvanceRow();
  else
    ++column_;
}

void Console::PutDoubleByte(uint8_t lead, uint8_t trail) {
  WrapIfPending();
  // With one column left, column 80 keeps what it shows and both halves go to the next row.
  if (column_ == kColumns) {
    // Half a character never shows at the right edge.
    AdvanceRow();
    // AdvanceRow may just have left a scroll pending, and the two cells are written directly
    // below, so it has to happen now.
    WrapIfPending();
  }
  machine_.Text().Put(row_ - 1, column_ - 1, host::TextCell{lead, attribute_});
  machine_.Text().Put(row_ - 1, column_, host::TextCell{trail, attribute_});
  // A lead byte in column 79 puts its trail byte in column 80, which fills the row.
  if (column_ + 1 == kColumns)
    AdvanceRow();
  else
    column_ += 2;
}

void Console::Print(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte == 7) {
      Beep();
    } else if (byte == '\n') {
      NewLine();
    } else if (byte == '\r') {
      // After a full last row the return belongs to the new line, so the owed scroll comes first.
      WrapIfPending();
      column_ = 1;
    } else if (host::IsSjisLeadByte(byte) && i + 1 < text.size()) {
      // Both bytes are taken together, so a trail byte is not read as a control or a character of
      // its own. A lead byte that ends the text has no partner and goes out as a single cell.
      PutDoubleByte(byte, static_cast<uint8_t>(text[i + 1]));
      ++i;
    } else {
      PutCharacter(byte);
    }
  }
  SyncCursor();
}

void Console::PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

// A line of exactly 80 columns followed by a new line leaves an empty row: the wrap is one step
// down and this is the second. On the window's last row that means two scrolls.
void Console::NewLine() {
  WrapIfPending();
  column_ = 1;
  // On row 25 below the window neither branch applies, and the cursor just returns to column 1.
  if (row_ == windowBottom_)
    machine_.Text().ScrollUp(windowTop_ - 1, windowBottom_ - 1, ClearAttribute());
  else if (row_ < kRows)
    ++row_;
  SyncCursor();
}

void Console::PrintNumber(int value) {
  // Widened first, because the absolute value of the lowest int does not fit an int. 5 prints as "
  // 5 " and -5 as "-5 ".
  const long long v = value;
  Print((v < 0 ? "-" : " ") + std::to_string(std::llabs(v)) + " ");
}

// The first run of "#" is the field; the rest of the picture is printed as it stands. "###" shows
// 7 as "  7", and 1234, which is too wide, as "%1234" in full rather than cut.
void Console::PrintUsing(std::string_view picture, int value) {
  const size_t first = picture.find('#');
  if (first == std::string_view::npos) {
    Print(picture);
    return;
  }
  size_t end = picture.find_first_not_of('#', first);
  if (end == std::string_view::npos) end = picture.size();
  const size_t width = end - first;
  const std::string number = std::to_string(value);
  const std::string field =
      number.size() > width ? "%" + number : std::string(width - number.size(), ' ') + number;
  Print(picture.substr(0, first));
  Print(field);
  Print(picture.substr(end));
}

// One "&" takes the whole text. Two mark a field whose width counts both marks and what is between
// them, so "&  &" is 4 bytes wide; longer text is cut and shorter text padded with spaces.
void Console::PrintUsing(std::string_view picture, std::string_view text) {
  const size_t first = picture.find('&');
  if (first == std::string_view::npos) {
    Print(picture);
    return;
  }
  const size_t second = picture.find('&', first + 1);
  std::string field(text);
  size_t end = first + 1;
  if (second != std::string_view::npos) {
    const size_t width = second - first + 1;
    field = std::string(text.substr(0, host::FittingPrefix(text, width)));
    field.resize(width, ' ');
    end = second + 1;
  }
  Print(picture.substr(0, first));
  Print(field);
  Print(picture.substr(end));
}

// Clears only the rows of the text window and leaves the cursor at its first row, so the window
// must be set before the call.
void Console::ClearText() {
  machine_.Text().ClearRows(windowTop_ - 1, windowBottom_ - 1, ClearAttribute());
  LocateRowColumn(windowTop_, 1);
}

void Console::ClearScreen() {
  ClearText();
  machine_.Graphics().Clear(0);
}

void Console::SetTextWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  // The rows may come in either order; scrolling and clearing rely on top <= bottom.
  if (top > bottom) std::swap(top, bottom);
  windowTop_ = top;
  windowBottom_ = bottom;
  LocateRowColumn(top, 1);
}

// Unlike SetTextWindow, this leaves the cursor where it is.
void Console::ResetTextWindow() {
  windowTop_ = 1;
  windowBottom_ = kRows;
}

void Console::SaveTextPage() { machine_.Text().SaveToBackup(); }

void Console::RestoreTextPage() { machine_.Text().RestoreFromBackup(kRestoredCells); }

// --- graphics --------------------------------------------------------------------

void Console::ViewportToScreen(int& x, int& y) const {
  // Clamped before the offset is added, so the sum cannot overflow, and again after it. In a
  // viewport whose corner is (100, 50), the point (5, 5) becomes (105, 55); an absolute viewport
  // moves nothing and only clips.
  x = ClampCoordinate(x);
  y = ClampCoordinate(y);
  if (viewport_.active && !viewport_.absolute) {
    x = ClampCoordinate(x + viewport_.x1);
    y = ClampCoordinate(y + viewport_.y1);
  }
}

bool Console::InViewport(int& x, int& y) const {
  ViewportToScreen(x, y);
  return InClip(x, y);
}

// Both edges belong to the area. The limits are used even when no viewport is active, so the
// defaults of Viewport decide the clip then.
bool Console::InClip(int x, int y) const {
  return x >= viewport_.x1 && x <= viewport_.x2 && y >= viewport_.y1 && y <= viewport_.y2;
}

void Console::Plot(int x, int y, int colour) {
  // InViewport changes x and y into screen coordinates in place, so they must not be converted
  // again; hence PlotScreen and not Plot.
  if (InViewport(x, y)) PlotScreen(x, y, colour);
}

void Console::PlotScreen(int x, int y, int colour) {
  if (InClip(x, y)) machine_.Graphics().SetPixel(x, y, static_cast<uint8_t>(colour & 0x0F));
}

void Console::Pixel(int x, int y, int colour) { Plot(x, y, colour); }

void Console::Line(int x1, int y1, int x2, int y2, int colour, uint16_t style) {
  // Only the two ends are converted; the points between are screen coordinates and PlotScreen
  // clips each one. Clipping the ends instead would change the slope and the phase of the style.
  ViewportToScreen(x1, y1);
  ViewportToScreen(x2, y2);
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1, y = y1;
  // The style runs from bit 15, one bit per pixel from the first point on.
  for (int step = 0;; ++step) {
    // A style of 0xF0F0 draws four pixels, skips four and so on. Clipped pixels use up their bit
    // too.
    if ((style >> (15 - step % 16)) & 1) PlotScreen(x, y, colour);
    if (x == x2 && y == y2) break;
    // Both tests need the error from before either step. From (0, 0) to (2, 1) the error starts at
    // 1: doubled is 2, so x and y both step to (1, 1); then it is 4, so only x steps, to (2, 1).
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += sx;
    }
    if (doubled <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void Console::Box(int x1, int y1, int x2, int y2, int colour) {
  Line(x1, y1, x2, y1, colour);
  Line(x2, y1, x2, y2, colour);
  Line(x2, y2, x1, y2, colour);
  Line(x1, y2, x1, y1, colour);
}

void Console::FilledBox(int x1, int y1, int x2, int y2, int colour) {
  ViewportToScreen(x1, y1);
  ViewportToScreen(x2, y2);
  // The corners may come in any order, but the clipping below needs the smaller first.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, viewport_.x1);
  y1 = std::max(y1, viewport_.y1);
  x2 = std::min(x2, viewport_.x2);
  y2 = std::min(y2, viewport_.y2);
  // A box wholly outside the clip area has crossed limits by now: x from 400 to 500 in a viewport
  // ending at 300 becomes 400 to 300.
  if (x1 > x2 || y1 > y2) return;
  machine_.Graphics().FillRect(x1, y1, x2, y2, static_cast<uint8_t>(colour & 0x0F));
}

void Console::Circle(int centreX, int centreY, int radius, int colour) {
  if (radius < 0) return;
  // The limit bounds the loop and keeps the sums within int. Radius 0 still draws the centre
  // pixel.
  radius = std::min(radius, 32767);
  centreX = ClampCoordinate(centreX);
  centreY = ClampCoordinate(centreY);
  // Midpoint circle: one octant computed, eight plotted.
  int x = radius, y = 0, error = 1 - radius;
  while (x >= y) {
    const int points[8][2] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                              {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) Plot(centreX + p[0], centreY + p[1], colour);
    ++y;
    // A negative error keeps x, otherwise it moves in by one. Radius 3 starts with error -2 and
    // plots (3, 0), (3, 1) with error 1, then (2, 2) with error 2, after which y passes x.
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
}

void Console::SetViewport(int x1, int y1, int x2, int y2, int fill, int border, bool absolute) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::clamp(x1, 0, host::kScreenWidth - 1);
  x2 = std::clamp(x2, 0, host::kScreenWidth - 1);
  y1 = std::clamp(y1, 0, host::kScreenHeight - 1);
  y2 = std::clamp(y2, 0, host::kScreenHeight - 1);
  // The arguments are screen coordinates, and the border lies one pixel outside the new viewport.
  // The old viewport would shift or cut it, and the new one would clip it away, so it is drawn
  // between the two.
  ResetViewport();
  if (border != -1) Box(x1 - 1, y1 - 1, x2 + 1, y2 + 1, border);
  // For fill as for border, -1 means none. The corners are already clamped to the screen, so no
  // clipping is needed.
  if (fill != -1) machine_.Graphics().FillRect(x1, y1, x2, y2, static_cast<uint8_t>(fill & 0x0F));
  viewport_ =
      Viewport{.active = true, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .absolute = absolute};
}

void Console::ResetViewport() { viewport_ = Viewport{}; }

void Console::SetPalette(int index, int value) {
  machine_.Graphics().SetPaletteEntry(index, static_cast<uint16_t>(value & 0x0FFF));
}

void Console::DrawPanel(int x1, int y1, int x2, int y2, int edge, int fill) {
  // The two frames are offset by one pixel and the fill covers the area under both, so it has to
  // come first. The edge frame comes last and wins where they cross.
  FilledBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fill);
  Box(x1, y1, x2 - 1, y2 - 1, roles_.colLight);
  Box(x1 + 1, y1 + 1, x2, y2, edge);
}

void Console::OpenPopup(std::string_view title, int lastRow) {
  // Saved before anything is overwritten, so that RestoreTextPage can bring the text back when the
  // pop-up closes.
  SaveTextPage();
  if (lastRow == 24) {
    DrawPanel(2, 96, 637, 384, roles_.colShadow, roles_.colRhythm);
    FilledBox(6, 98, 633, 126, roles_.colBar);
    // The window is set only to limit ClearText to rows 7 to 24. The cursor stays at row 7, column
    // 1, and the title is not printed in this form.
    SetTextWindow(7, 24);
    ClearText();
    ResetTextWindow();
    return;
  }
  // A text row is 16 pixels high, so the panel ends two pixels below the last row: 322 for row 20.
  const int h = 16 * lastRow + 2;
  DrawPanel(96, 142, 576, 162, roles_.colDesk, roles_.colAccent);
  DrawPanel(96, 160, 576, h, roles_.colDesk, roles_.colRhythm);
  Line(99, 162, 99, h - 17, roles_.colLight);
  Line(99, h - 17, 572, h - 17, roles_.colBar);
  Line(572, h - 17, 572, 162, roles_.colBar);
  const std::string blank(58, ' ');
  // Blanks columns 13 to 70. Row 10 is the title's row, in the upper panel; the others lie in the
  // lower one.
  for (int row = 10; row <= lastRow; ++row) {
    LocateRowColumn(row, 13);
    Print(blank);
  }
  LocateRowColumn(10, 15);
  SetColour(kGreen);
  Print(title);
}

void Console::SetUpScreen(bool eightColours, std::optional<std::pair<int, int>> backgroundColours) {
  // ClearText clears just the window, so the window has to be the whole screen first.
  ResetTextWindow();
  ClearText();
  roles_.colLight = 5;
  roles_.colShadow = 1;
  roles_.colDesk = 0;
  host::GraphicsPlane& graphics = machine_.Graphics();
  if (!eightColours) {
    graphics.SetMode(host::ColourMode::Sixteen);
    // Entries the table does not set show their default colours.
    graphics.ResetPalette();
    roles_ = kSixteenColourRoles;
    bool written = true;
    // The write stands left of && so that the remaining entries are still written after one has
    // failed.
    for (const PaletteValue& entry : kSixteenColourPalette)
      written = WritePaletteEntry(graphics, entry.index, entry.value) && written;
    // These come after the table, so they win where it sets the same entry.
    if (backgroundColours) {
      written = WritePaletteEntry(graphics, roles_.colRhythm, backgroundColours->first) && written;
      written = WritePaletteEntry(graphics, roles_.colPanel, backgroundColours->second) && written;
    }
    // Only a palette that read back in full, in a mode that is still sixteen colours, counts;
    // otherwise control falls through to eight.
    if (written && graphics.Mode() == host::ColourMode::Sixteen) return;
  }
  // Eight colours, asked for or because the analogue palette is missing.
  graphics.SetMode(host::ColourMode::Eight);
  roles_ = kEightColourRoles;
}

// --- keyboard and time -------------------------------------------------------------

int Console::KeyCode(std::string_view key) {
  // No key gives 0. A key that starts with a zero byte is an extended one and gives kExtended plus
  // its second byte; a double-byte character gives its lead byte only, so the text of the key is
  // needed to print it.
  if (key.empty()) return 0;
  const auto first = static_cast<unsigned char>(key[0]);
  if (first != 0) return first;
  return Key::kExtended + (key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0);
}

std::string Console::KeyText(int code) {
  if (code >= Key::kExtended) return host::ExtendedKey(static_cast<uint8_t>(code - Key::kExtended));
  return std::string(1, static_cast<char>(code));
}

std::string Console::ReadKeyNoWait() {
  // These keys were typed before those the machine still holds: Sleep caught them or UnreadKey put
  // them back.
  if (!keysAhead_.empty()) {
    std::string key = std::move(keysAhead_.front());
    keysAhead_.pop_front();
    return key;
  }
  return machine_.ReadKey();
}

void Console::UnreadKey(std::string key) {
  // Goes to the front, to be the very next key read. An empty string means no key and must not
  // enter the queue, where it would hide the keys behind it.
  if (!key.empty()) keysAhead_.push_front(std::move(key));
}

int Console::WaitKey(std::string& pending) {
  // Reports the key of the previous call, whose handling is over once the caller waits again.
  if (hooks_ != nullptr) hooks_->KeyHandled(KeyCode(lastKey_));
  // A key handed in by the caller is returned at once: no key scan, no BeginWait and no monitor
  // pass.
  if (!pending.empty()) {
    lastKey_ = pending;
    pending.clear();
    return KeyCode(lastKey_);
  }
  if (hooks_ != nullptr) hooks_->BeginWait();
  int barFlag = 1;
  // Two monitor passes are owed each period, so that the levels fall at the
  // same pace however long the wait slept; each cycle runs at least two.
  constexpr uint64_t kMonitorPeriod = 2 * 1000000 / kMonitorPassesPerSecond;
  uint64_t previous = machine_.Microseconds();
  uint64_t owed = 0;
  for (;;) {
    const uint64_t passStart = machine_.Microseconds();
    lastKey_ = ReadKeyNoWait();
    ScanKeyMatrix();
    if (hooks_ != nullptr) {
      // The time since the last cycle is added, but capped at kMostPairs periods, so a long pause
      // is not followed by a long run of passes.
      owed = std::min(owed + (passStart - previous), kMostPairs * kMonitorPeriod);
      previous = passStart;
      // With a period of 20000 and 50000 owed, two pairs run and 10000 is carried over. With 5000
      // owed one pair still runs, and the debt stops at 0 instead of wrapping round.
      uint64_t pairs = std::max<uint64_t>(owed / kMonitorPeriod, 1);
      owed -= std::min(owed, pairs * kMonitorPeriod);
      hooks_->PlayerMonitor(barFlag);
      hooks_->PlayKeyboard(lastKey_);
      hooks_->PlayerMonitor(barFlag);
      // The first pair has already run around PlayKeyboard, so the count stops at 1.
      for (; pairs > 1; --pairs) {
        hooks_->PlayerMonitor(barFlag);
        hooks_->PlayerMonitor(barFlag);
      }
    }
    // Tested after the hooks, so PlayKeyboard has seen the key that ends the wait.
    if (!lastKey_.empty()) {
      if (hooks_ != nullptr) hooks_->WaitEnded();
      break;
    }
    if (machine_.CloseRequested() && hooks_ != nullptr) hooks_->CloseRequested();
    // Without the monitor nothing on screen changes before the next host
    // event; with it, the next passes are due when it says, counted from
    // the start of these.
    if (hooks_ != nullptr && hooks_->Monitoring()) {
      const int sleep = hooks_->MonitorSleep();
      // A negative answer asks for the usual period.
      const uint64_t period = sleep < 0 ? kMonitorPeriod : static_cast<uint64_t>(sleep);
      const uint64_t spent = machine_.Microseconds() - passStart;
      // The time the passes took comes off the sleep: 3000 spent of 20000 leaves 17000, and passes
      // that ran late leave 0.
      machine_.IdleWait(static_cast<int>(spent < period ? period - spent : 0));
    } else {
      machine_.IdleWait();
    }
  }
  return KeyCode(lastKey_);
}

void Console::ScanKeyMatrix() {
  // White becomes the current colour in each cycle of WaitKey, so a colour set before the wait
  // does not last; set it again before printing.
  SetColour(kWhite);
  std::array<uint8_t, 16> now{};
  for (int g = 0; g < 16; ++g) now[g] = machine_.KeyGroupBits(g);
  machine_.KeyMatrixPause();
  // A key seen in either read counts as held.
  for (int g = 0; g < 16; ++g) now[g] |= machine_.KeyGroupBits(g);
  for (int g = 0; g < 16; ++g) {
    // The difference needs the old state, so it is taken before keyHeld_ is replaced: 0x01 held
    // and 0x03 now gives 0x02 as changed.
    keyChanged_[g] = keyHeld_[g] ^ now[g];
    keyHeld_[g] = now[g];
  }
}

void Console::CursorLeft() {
  // With a scroll pending, the last character is in column 80 of this same row, although column_
  // is already 1.
  if (wrapPending_) {
    wrapPending_ = false;
    column_ = kColumns;
  } else if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kColumns;
  }
  SyncCursor();
}

void Console::ReadLine(int maxLength, std::string& text, std::string& endKey,
                       std::span<const int> alsoEnding) {
  // The text passed in is shown and can be edited; new keys are added at its end.
  Print(text);
  // Keys typed ahead (auto-repeat) are dropped; a script's keys are the
  // user's typing and stay.
  machine_.DiscardKeys();
  for (;;) {
    const std::string key = ReadKeyNoWait();
    if (key.empty()) {
      machine_.IdleWait();
      continue;
    }
    const int code = KeyCode(key);
    if (code >= 32 && code <= 223) {
      // The length counts bytes, so with 7 of 8 used a double-byte character is refused with a
      // beep. A negative maxLength counts as 0 instead of turning into a huge size.
      if (text.size() + key.size() <= static_cast<size_t>(std::max(maxLength, 0))) {
        Print(key);
        text += key;
      } else {
        Beep();
      }
    } else if (code == Key::Backspace) {
      if (text.empty()) {
        Beep();
        continue;
      }
      // A double-byte character goes as a whole.
      size_t last = 0;
      // Walks from the start, because a trail byte can have the value of a lead byte or a single
      // character and cannot be told apart from the end.
      for (size_t i = 0; i < text.size();) {
        last = i;
        const bool doubleByte =
            host::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        i += doubleByte ? 2 : 1;
      }
      // One cell is erased for each byte. CursorLeft also undoes the step to the next row, or the
      // pending scroll, that a space in column 80 causes.
      for (size_t i = last; i < text.size(); ++i) {
        CursorLeft();
        Print(" ");
        CursorLeft();
      }
      text.resize(last);
    } else if (code == Key::Return || code == Key::Esc || code == Key::Up || code == Key::Down ||
               code == Key::Right || code == Key::Left ||
               std::find(alsoEnding.begin(), alsoEnding.end(), code) != alsoEnding.end()) {
      // The text keeps its edits whichever key ended the line, Esc included; the caller decides by
      // endKey. Codes in alsoEnding that are typed characters or Backspace never get here.
      endKey = key;
      return;
    }
  }
}

// Unlike WaitKey, this runs no hooks and leaves lastKey_ alone.
std::string Console::ReadChar() {
  for (;;) {
    std::string key = ReadKeyNoWait();
    if (!key.empty()) return key;
    machine_.IdleWait();
  }
}

void Console::Beep() { machine_.Beep(); }

void Console::Sleep(double seconds) {
  constexpr uint64_t kPollMicroseconds = 5000;
  const uint64_t start = machine_.Microseconds();
  const uint64_t duration = seconds > 0 ? static_cast<uint64_t>(seconds * 1e6) : 0;
  for (;;) {
    // A key ends the sleep early and stays queued for the next read. One that is already queued
    // ends it at once, even before any delay.
    if (keysAhead_.empty()) {
      std::string key = machine_.ReadKey();
      if (!key.empty()) keysAhead_.push_back(std::move(key));
    }
    if (!keysAhead_.empty()) return;
    const uint64_t elapsed = machine_.Microseconds() - start;
    if (elapsed >= duration) return;
    // Sleeps in short steps so that a key is noticed within about 5 ms; the last step is cut to
    // the time left.
    machine_.DelayMicroseconds(std::min(kPollMicroseconds, duration - elapsed));
  }
}

void Console::IoWait() { machine_.IoWait(); }

double Console::SecondsSinceMidnight() const { return machine_.SecondsSinceMidnight(); }

// Print reads its bytes as CP932, so UTF-8 text beyond ASCII has to pass through here first.
std::string Sjis(std::string_view utf8) { return host::Utf8ToCp932(utf8); }

}  // namespace tavlo::console
