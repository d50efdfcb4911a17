#include "host/TerminalScreen.h"

#include <vterm.h>

#include "host/TextEncoding.h"

namespace tavlo::host {
namespace {

// A control sequence with this many parameter separators (17 parameters)
// or more breaks the emulation.
constexpr int kMostSeparators = 16;

// ANSI colours 0-7 (black, red, green, yellow, blue, magenta, cyan, white)
// as the text plane's colour numbers.
constexpr int kAnsiToColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ColourOf(const VTermScreen* screen, VTermColor colour, int fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
    return kAnsiToColour[colour.indexed.idx & 7];
  vterm_screen_convert_color_to_rgb(screen, &colour);
  // The nearest of the eight: each channel on or off.
  const int red = colour.rgb.red >= 128, green = colour.rgb.green >= 128,
            blue = colour.rgb.blue >= 128;
  return kAnsiToColour[red | green << 1 | blue << 2];
}

int OnDamage(VTermRect, void* user) {
  *static_cast<bool*>(user) = true;
  return 1;
}
int OnMoveCursor(VTermPos, VTermPos, int, void* user) {
  *static_cast<bool*>(user) = true;
  return 1;
}

const VTermScreenCallbacks kCallbacks = {
    .damage = &OnDamage,
    .moverect = nullptr,
    .movecursor = &OnMoveCursor,
    .settermprop = nullptr,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

void OnOutput(const char* bytes, size_t length, void* user) {
  (*static_cast<std::function<void(std::string_view)>*>(user))(std::string_view(bytes, length));
}

std::string Utf8Of(uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace

TerminalScreen::TerminalScreen(int firstRow, int rows, std::function<void(std::string_view)> reply)
    : firstRow_(firstRow), rows_(rows), reply_(std::move(reply)) {
  terminal_ = vterm_new(rows_, kTextColumns);
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, &OnOutput, &reply_);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, &changed_);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(terminal_); }

// The emulation reads ESC, then any intermediate or high bytes, then "[" as
// the start of a control sequence, carries out control characters inside it
// and ends it at a final byte; the sequences ending in "b" are dropped here.
void TerminalScreen::Feed(std::string_view bytes) {
  std::string clean;
  clean.reserve(bytes.size() + pendingSequence_.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (pendingSequence_.empty()) {
      if (byte == 0x1B)
        pendingSequence_ = c;
      else
        clean += c;
      continue;
    }
    // A new escape gives up the one begun, CAN and SUB cancel it: the
    // emulation would drop it too, so it is not handed on.
    if (byte == 0x1B) {
      pendingSequence_ = c;
      separators_ = 0;
      continue;
    }
    if (byte < 0x20) {
      if (byte == 0x18 || byte == 0x1A) {
        pendingSequence_.clear();
        separators_ = 0;
      }
      clean += c;  // carried out at once
      continue;
    }
    const bool inControlSequence = pendingSequence_.find('[') != std::string::npos;
    pendingSequence_ += c;
    const bool goesOn =
        byte == 0x7F ||  // DEL is ignored anywhere in a sequence
        (inControlSequence ? byte <= 0x3F : (byte <= 0x2F || byte >= 0x80 || byte == '['));
    if (goesOn) {
      // The emulation fails on more than 16 parameters; the sequence's
      // bytes are kept (up to a bound) only to be dropped at its end.
      if (c == ';' || c == ':') ++separators_;
      if (pendingSequence_.size() > 64) pendingSequence_.resize(64);
      continue;
    }
    const bool drop = inControlSequence &&
                      (c == 'b' || separators_ >= kMostSeparators || pendingSequence_.size() >= 64);
    if (!drop) clean += pendingSequence_;
    pendingSequence_.clear();
    separators_ = 0;
  }
  vterm_input_write(terminal_, clean.data(), clean.size());
}

void TerminalScreen::PressKey(Key key, int functionNumber) {
  VTermKey code = VTERM_KEY_NONE;
  switch (key) {
    case Key::Up:
      code = VTERM_KEY_UP;
      break;
    case Key::Down:
      code = VTERM_KEY_DOWN;
      break;
    case Key::Left:
      code = VTERM_KEY_LEFT;
      break;
    case Key::Right:
      code = VTERM_KEY_RIGHT;
      break;
    case Key::Home:
      code = VTERM_KEY_HOME;
      break;
    case Key::Insert:
      code = VTERM_KEY_INS;
      break;
    case Key::Delete:
      code = VTERM_KEY_DEL;
      break;
    case Key::PageUp:
      code = VTERM_KEY_PAGEUP;
      break;
    case Key::PageDown:
      code = VTERM_KEY_PAGEDOWN;
      break;
    case Key::Function:
      code = static_cast<VTermKey>(VTERM_KEY_FUNCTION(functionNumber));
      break;
  }
  vterm_keyboard_key(terminal_, code, VTERM_MOD_NONE);
}

void TerminalScreen::Draw(TextPlane& plane) {
  if (!changed_) return;
  changed_ = false;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < kTextColumns;) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const int width = cell.width == 2 ? 2 : 1;
      const int background = ColourOf(screen_, cell.bg, -1);
      int colour = ColourOf(screen_, cell.fg, 7);
      bool reverse = cell.attrs.reverse != 0;
      if (background >= 0 && !reverse) {
        colour = background;  // the plane has no background: reverse in that colour
        reverse = true;
      }
      const uint8_t attribute = TextAttribute::Make(colour, reverse);
      const uint32_t c = cell.chars[0];
      std::string text = c == 0     ? std::string(" ")
                         : c < 0x80 ? std::string(1, static_cast<char>(c))
                                    : Utf8ToCp932(Utf8Of(c));
      if (static_cast<int>(text.size()) != width) text = width == 2 ? "??" : "?";
      for (int i = 0; i < width && column + i < kTextColumns; ++i)
        plane.Put(firstRow_ + row, column + i,
                  TextCell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attribute});
      column += width;
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &cursor);
  TextPlane::Cursor shown = plane.GetCursor();
  shown.row = firstRow_ + cursor.row;
  shown.column = cursor.col;
  shown.shown = true;
  plane.SetCursor(shown);
}

}  // namespace tavlo::host
