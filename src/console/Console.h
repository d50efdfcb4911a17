#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host/Keyboard.h"
#include "host/Machine.h"

namespace tavlo::console {

// Text colour numbers.
enum Colour : int { kBlack = 0, kBlue, kGreen, kCyan, kRed, kMagenta, kYellow, kWhite };

// Key codes as KeyCode returns them: plain keys give their character code,
// extended keys kExtended + their code byte. The one vocabulary of keys above
// the host; KeyText turns a code back into the key's text.
namespace Key {
inline constexpr int kExtended = 1000;
inline constexpr int Tab = 9, Backspace = 8, Return = 13, Esc = 27, Space = 32;
inline constexpr int F1 = kExtended + host::KeyCodes::F1, F2 = F1 + 1, F3 = F1 + 2, F4 = F1 + 3,
                     F5 = F1 + 4, F6 = F1 + 5, F7 = F1 + 6, F8 = F1 + 7, F9 = F1 + 8, F10 = F1 + 9;
inline constexpr int ShiftF1 = kExtended + host::KeyCodes::ShiftF1, ShiftF2 = ShiftF1 + 1,
                     ShiftF3 = ShiftF1 + 2, ShiftF4 = ShiftF1 + 3, ShiftF5 = ShiftF1 + 4,
                     ShiftF6 = ShiftF1 + 5, ShiftF7 = ShiftF1 + 6, ShiftF8 = ShiftF1 + 7,
                     ShiftF9 = ShiftF1 + 8, ShiftF10 = ShiftF1 + 9;
inline constexpr int Vf1 = kExtended + host::KeyCodes::Vf1, Vf2 = kExtended + host::KeyCodes::Vf2;
inline constexpr int Up = kExtended + host::KeyCodes::Up, Left = kExtended + host::KeyCodes::Left,
                     Right = kExtended + host::KeyCodes::Right,
                     Down = kExtended + host::KeyCodes::Down;
inline constexpr int RollDown = kExtended + host::KeyCodes::RollDown,
                     RollUp = kExtended + host::KeyCodes::RollUp,
                     Ins = kExtended + host::KeyCodes::Ins, Del = kExtended + host::KeyCodes::Del;
inline constexpr int HomeClr = kExtended + host::KeyCodes::HomeClr,
                     Help = kExtended + host::KeyCodes::Help,
                     ShiftHomeClr = kExtended + host::KeyCodes::ShiftHomeClr;
static_assert(F10 == kExtended + host::KeyCodes::F10 &&
              ShiftF10 == kExtended + host::KeyCodes::ShiftF10);
}  // namespace Key

// The twelve graphics colour roles that every screen draws with.
struct ColourRoles {
  int colDesk = 0, colShadow = 1, colLight = 5, colDim = 1, colBar = 8, colAccent = 9, colMark = 10,
      colDeep = 11, colGroupA = 12, colGroupB = 13, colRhythm = 14, colPanel = 15;
};

// What runs inside WaitKey between two polls of the keyboard. The player
// monitor and the keyboard instrument live in higher layers and plug in here.
class WaitHooks {
 public:
  virtual ~WaitHooks() = default;
  // Start of a wait that reads the keyboard (every activity bar is due again).
  virtual void BeginWait() {}
  virtual void PlayerMonitor(int& barFlag) { (void)barFlag; }
  // The player monitor runs: the key wait wakes for its passes.
  virtual bool Monitoring() const { return false; }
  // How long the key wait may sleep before the monitor's next passes, in
  // microseconds; -1 for the steady rate of kMonitorPassesPerSecond.
  virtual int MonitorSleep() { return -1; }
  // May empty lastKey when it used the key.
  virtual void PlayKeyboard(std::string& lastKey) { (void)lastKey; }
  // The window's close button was pressed.
  virtual void CloseRequested() {}
  // A key wait begins: the key before it (its code) has been handled.
  virtual void KeyHandled(int keyCode) { (void)keyCode; }
  // A key wait that ran its passes ends with a key.
  virtual void WaitEnded() {}
};

// Text printing, colours, graphics primitives, panels, pop-ups, key codes,
// the key wait and the key-matrix scan, on the host's text and graphics
// planes. Positions are 1-based; packed positions are row * 100 + column.
// Text is CP932 bytes (see Sjis()).
class Console {
 public:
  // Passes a second of the key wait while the player monitor runs: enough
  // for the screen to look alive, little enough to cost next to nothing.
  static constexpr int kMonitorPassesPerSecond = 60;
  // The most pairs of passes one cycle makes up for after a longer sleep.
  static constexpr uint64_t kMostPairs = 6;

  explicit Console(host::Machine& machine);

  host::Machine& Machine() { return machine_; }

  // --- text ------------------------------------------------------------------
  void Locate(int packedPosition);
  void LocateRowColumn(int row, int column);
  // The same, showing the cursor with the given shape or hiding it.
  void LocateRowColumn(int row, int column, bool cursorShown, int firstLine = 14,
                       int lastLine = 15);
  void ShowCursor(int firstLine = 14, int lastLine = 15);
  void HideCursor();
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }

  // Colour f; a pair (0, b) with b != 0 is reverse video in colour b; with
  // f != 0 b is ignored.
  void SetColour(int colour);
  void SetColourPair(int foreground, int background);
  uint8_t Attribute() const { return attribute_; }

  // Prints at the cursor and advances it; past column 80 the cursor goes to
  // the next row, scrolling the text window only when more is printed there.
  // A double-byte character never splits at column 80: it starts the next
  // row. After column 80 the cursor already stands on the next row, so a
  // new line then leaves that row empty. Byte 7 beeps, "\n" is a new line,
  // "\r" goes to column 1.
  void Print(std::string_view text);
  void PrintLine(std::string_view text);  // Print, then a new line
  void NewLine();
  // " 12 " / "-12 ": sign place, digits, one space.
  void PrintNumber(int value);
  // Numeric picture: a run of '#' right-aligns the number in that many
  // columns; other characters print as they stand ("(###)", " ###   ").
  // A number too wide for its field prints as "%" and the number.
  void PrintUsing(std::string_view picture, int value);
  // String picture "&   &": the text left-aligned, cut or padded to the width.
  void PrintUsing(std::string_view picture, std::string_view text);

  // Both clear the rows of the text window (in the current colour, never
  // reverse) and put the cursor at its top left.
  void ClearScreen();  // text and the whole graphics plane
  void ClearText();    // text only
  // Text window rows top..bottom: printing scrolls and clears inside it.
  // The cursor goes to its top left.
  void SetTextWindow(int top, int bottom);
  void ResetTextWindow();
  void SaveTextPage();
  void RestoreTextPage();  // rows 1-24; row 25 keeps what it shows

  // --- graphics ----------------------------------------------------------------
  void Line(int x1, int y1, int x2, int y2, int colour, uint16_t style = 0xFFFF);
  void Box(int x1, int y1, int x2, int y2, int colour);
  void FilledBox(int x1, int y1, int x2, int y2, int colour);
  void Circle(int centreX, int centreY, int radius, int colour);
  void Pixel(int x, int y, int colour);
  // Clips drawing to the rectangle; fills it unless fill is -1; draws a
  // border one pixel outside unless border is -1; absolute false makes
  // coordinates relative to the top-left corner.
  void SetViewport(int x1, int y1, int x2, int y2, int fill, int border, bool absolute);
  void ResetViewport();
  void SetPalette(int index, int value);
  void DrawPanel(int x1, int y1, int x2, int y2, int edge, int fill);
  void OpenPopup(std::string_view title, int lastRow);
  // Screen mode, colour roles and palette. backgroundColours are the two
  // values of "/C:" (16-colour mode only).
  void SetUpScreen(bool eightColours, std::optional<std::pair<int, int>> backgroundColours);
  const ColourRoles& Roles() const { return roles_; }

  // --- keyboard and time -------------------------------------------------------
  static int KeyCode(std::string_view key);
  // The key text of a code (the inverse of KeyCode).
  static std::string KeyText(int code);
  std::string ReadKeyNoWait();
  // Gives a key that was read ahead back to the key stream: the next
  // ReadKeyNoWait returns it. A screen that ends with a key read ahead hands
  // it on this way, so no typed key is lost.
  void UnreadKey(std::string key);
  // Returns pending at once when it is not empty (and empties it); otherwise
  // polls until a key remains, running the wait hooks. Sets lastKey.
  int WaitKey(std::string& pending);
  std::string& LastKey() { return lastKey_; }
  void SetWaitHooks(WaitHooks* hooks) { hooks_ = hooks; }

  void ScanKeyMatrix();
  const std::array<uint8_t, 16>& KeyHeld() const { return keyHeld_; }
  const std::array<uint8_t, 16>& KeyChanged() const { return keyChanged_; }
  bool Held(host::Pc98Key key) const {
    return (keyHeld_[host::KeyGroup(key)] & host::KeyBit(key)) != 0;
  }
  bool Changed(host::Pc98Key key) const {
    return (keyChanged_[host::KeyGroup(key)] & host::KeyBit(key)) != 0;
  }
  // The keyboard BIOS group read, now (not the last scan).
  uint8_t ReadKeyGroup(int group) { return machine_.KeyGroupBits(group); }

  // Edits text until RETURN, ESC, an arrow key or one of alsoEnding.
  void ReadLine(int maxLength, std::string& text, std::string& endKey,
                std::span<const int> alsoEnding = {});
  std::string ReadChar();
  void Beep();
  // Waits the seconds or until a key is pressed (the key stays queued: the
  // next ReadKeyNoWait returns it).
  void Sleep(double seconds);
  void IoWait();
  double SecondsSinceMidnight() const;

 private:
  void PutCharacter(uint8_t character);
  void PutDoubleByte(uint8_t lead, uint8_t trail);
  void WrapIfPending();
  void AdvanceRow();
  bool RowNeedsScroll() const;
  void CursorLeft();
  void SyncCursor();
  uint8_t ClearAttribute() const;
  // Viewport coordinates to screen coordinates, and whether that is inside
  // the clip rectangle.
  bool InViewport(int& x, int& y) const;
  bool InClip(int x, int y) const;
  void Plot(int x, int y, int colour);
  void PlotScreen(int x, int y, int colour);
  void ViewportToScreen(int& x, int& y) const;

  host::Machine& machine_;
  ColourRoles roles_{};
  WaitHooks* hooks_ = nullptr;
  std::string lastKey_;
  // The key that ended a Sleep, handed out by the next ReadKeyNoWait.
  std::deque<std::string> keysAhead_;  // keys read ahead and given back
  std::array<uint8_t, 16> keyHeld_{};
  std::array<uint8_t, 16> keyChanged_{};
  int row_ = 1, column_ = 1;
  bool wrapPending_ = false;
  int windowTop_ = 1, windowBottom_ = 25;
  uint8_t attribute_ = 7;
  struct Viewport {
    bool active = false;
    int x1 = 0, y1 = 0, x2 = 639, y2 = 399;
    bool absolute = true;
  } viewport_;
};

// CP932 bytes of a UTF-8 text (the program's own texts are written in UTF-8).
std::string Sjis(std::string_view utf8);

}  // namespace tavlo::console
