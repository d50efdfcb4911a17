/*
 * Translates SDL keyboard input into the PC-9801's terms, in two forms: the key that is pressed
 * (Pc98Key) and the text it adds to the key stream. The functions are lookups without state; the
 * caller supplies the Shift state. Text comes from three sources that complement each other:
 * letters held with Ctrl, keys that type no printable character, and SDL's text input for the
 * printable ones. An empty result means that source has nothing for the key.
 */
#include "host/HostKeyMap.h"

#include "host/Keyboard.h"

namespace tavlo::host {

// Scancodes name a key's place, not the character printed on it, so the punctuation pairs below go
// by position: the key right of P, "[" on a US board, is At here.
std::optional<Pc98Key> Pc98KeyOfScancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // The letters keep their places; the PC-9801 numbers them row by row.
    static constexpr Pc98Key kLetters[26] = {
        Pc98Key::A, Pc98Key::B, Pc98Key::C, Pc98Key::D, Pc98Key::E, Pc98Key::F, Pc98Key::G,
        Pc98Key::H, Pc98Key::I, Pc98Key::J, Pc98Key::K, Pc98Key::L, Pc98Key::M, Pc98Key::N,
        Pc98Key::O, Pc98Key::P, Pc98Key::Q, Pc98Key::R, Pc98Key::S, Pc98Key::T, Pc98Key::U,
        Pc98Key::V, Pc98Key::W, Pc98Key::X, Pc98Key::Y, Pc98Key::Z};
    // SDL numbers the letters alphabetically, so D is index 3, and the range check keeps the index
    // within 0 to 25.
    return kLetters[scancode - SDL_SCANCODE_A];
  }
  // SDL places 0 after 9, so these ten codes are consecutive and 0 has offset 9. The sum relies on
  // Pc98Key numbering its digit keys in the same order.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
    return static_cast<Pc98Key>(static_cast<int>(Pc98Key::Digit1) + (scancode - SDL_SCANCODE_1));
  // F11 and F12 do not follow F10 in SDL's numbering and are handled in the switch.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
    return static_cast<Pc98Key>(static_cast<int>(Pc98Key::F1) + (scancode - SDL_SCANCODE_F1));
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return Pc98Key::Esc;
    case SDL_SCANCODE_MINUS:
      return Pc98Key::Minus;
    case SDL_SCANCODE_EQUALS:
      return Pc98Key::Caret;
    case SDL_SCANCODE_INTERNATIONAL3:
      return Pc98Key::Yen;
    case SDL_SCANCODE_BACKSPACE:
      return Pc98Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Pc98Key::Tab;
    case SDL_SCANCODE_LEFTBRACKET:
      return Pc98Key::At;
    case SDL_SCANCODE_RIGHTBRACKET:
      return Pc98Key::LeftBracket;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Pc98Key::Return;
    case SDL_SCANCODE_SEMICOLON:
      return Pc98Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return Pc98Key::Colon;
    // Both codes stand for the key near Return, which keyboards report under one or the other.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
      return Pc98Key::RightBracket;
    case SDL_SCANCODE_COMMA:
      return Pc98Key::Comma;
    case SDL_SCANCODE_PERIOD:
      return Pc98Key::Period;
    case SDL_SCANCODE_SLASH:
      return Pc98Key::Slash;
    case SDL_SCANCODE_INTERNATIONAL1:
      return Pc98Key::Underscore;
    case SDL_SCANCODE_SPACE:
      return Pc98Key::Space;
    // The Alt keys double as the conversion keys beside the space bar, so a keyboard without those
    // still reaches Xfer and Nfer.
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INTERNATIONAL4:
      return Pc98Key::Xfer;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_INTERNATIONAL5:
      return Pc98Key::Nfer;
    case SDL_SCANCODE_PAGEUP:
      return Pc98Key::RollUp;
    case SDL_SCANCODE_PAGEDOWN:
      return Pc98Key::RollDown;
    case SDL_SCANCODE_INSERT:
      return Pc98Key::Ins;
    case SDL_SCANCODE_DELETE:
      return Pc98Key::Del;
    case SDL_SCANCODE_UP:
      return Pc98Key::Up;
    case SDL_SCANCODE_LEFT:
      return Pc98Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Pc98Key::Right;
    case SDL_SCANCODE_DOWN:
      return Pc98Key::Down;
    case SDL_SCANCODE_HOME:
      return Pc98Key::HomeClr;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_HELP:
      return Pc98Key::Help;
    case SDL_SCANCODE_F11:
      return Pc98Key::Vf1;
    case SDL_SCANCODE_F12:
      return Pc98Key::Vf2;
    case SDL_SCANCODE_PAUSE:
      return Pc98Key::Stop;
    case SDL_SCANCODE_PRINTSCREEN:
      return Pc98Key::Copy;
    // Left and right keys merge into one. A caller that follows presses and releases sees the same
    // key go up even if the other side is still held.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return Pc98Key::Shift;
    case SDL_SCANCODE_CAPSLOCK:
      return Pc98Key::Caps;
    case SDL_SCANCODE_INTERNATIONAL2:
      return Pc98Key::Kana;
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
      return Pc98Key::Grph;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return Pc98Key::Ctrl;
    default:
      return std::nullopt;
  }
}

// Ctrl with a letter gives the control code 01h to 19h, for A to Y; other keys give an empty
// string.
std::string KeyTextOfControlChord(SDL_Scancode scancode, ShiftState shift) {
  // Tested before the letter range, which would otherwise turn Z into 1Ah.
  if (scancode == SDL_SCANCODE_Z)
    return ExtendedKey(shift == ShiftState::Held ? KeyCodes::Vf2 : KeyCodes::Vf1);
  if (scancode < SDL_SCANCODE_A || scancode > SDL_SCANCODE_Z) return {};
  // C is two after A, so it gives 1 + 2 = 03h.
  return std::string(1, static_cast<char>(1 + scancode - SDL_SCANCODE_A));
}

// Keys that type printable characters return empty here; their text comes through
// KeyTextsOfTextInput, and returning it here as well would offer it twice.
std::string KeyTextOfScancode(SDL_Scancode scancode, ShiftState shift) {
  const bool shifted = shift == ShiftState::Held;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    const int n = scancode - SDL_SCANCODE_F1;
    // Shift selects another base code and the key's number is added to either: F3 gives F1 + 2, or
    // ShiftF1 + 2. Both rows of codes must therefore be consecutive.
    return ExtendedKey(static_cast<uint8_t>((shifted ? KeyCodes::ShiftF1 : KeyCodes::F1) + n));
  }
  switch (scancode) {
    case SDL_SCANCODE_F11:
      return ExtendedKey(KeyCodes::Vf1);
    case SDL_SCANCODE_F12:
      return ExtendedKey(KeyCodes::Vf2);
    case SDL_SCANCODE_PAGEUP:
      return ExtendedKey(KeyCodes::RollUp);
    case SDL_SCANCODE_PAGEDOWN:
      return ExtendedKey(KeyCodes::RollDown);
    case SDL_SCANCODE_INSERT:
      return ExtendedKey(KeyCodes::Ins);
    case SDL_SCANCODE_DELETE:
      return ExtendedKey(KeyCodes::Del);
    // Apart from F1 to F10, Home is the one key here whose text depends on Shift.
    case SDL_SCANCODE_HOME:
      return ExtendedKey(shifted ? KeyCodes::ShiftHomeClr : KeyCodes::HomeClr);
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_HELP:
      return ExtendedKey(KeyCodes::Help);
    case SDL_SCANCODE_UP:
      return ExtendedKey(KeyCodes::Up);
    case SDL_SCANCODE_LEFT:
      return ExtendedKey(KeyCodes::Left);
    case SDL_SCANCODE_RIGHT:
      return ExtendedKey(KeyCodes::Right);
    case SDL_SCANCODE_DOWN:
      return ExtendedKey(KeyCodes::Down);
    // From here on the keys send a single plain control character, not an extended code.
    case SDL_SCANCODE_TAB:
      return "\t";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return "\r";
    case SDL_SCANCODE_BACKSPACE:
      return "\b";
    case SDL_SCANCODE_ESCAPE:
      return "\x1b";
    default:
      return {};
  }
}

// Gives one string per accepted character, in order. Anything but printable ASCII and the yen sign
// is dropped.
std::vector<std::string> KeyTextsOfTextInput(std::string_view utf8) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // Bytes of a multi-byte UTF-8 character are all 80h or above, so none can pass for ASCII here.
    // Control characters and 7Fh fail the test too.
    if (b >= 0x20 && b < 0x7F) {
      texts.emplace_back(1, static_cast<char>(b));
    } else if (b == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) == 0xA5) {
      // The yen sign of a JIS layout is the PC-9801's 5Ch.
      texts.emplace_back(1, '\\');
      // Steps over A5h, the second byte of the yen sign.
      ++i;
    }
  }
  return texts;
}

}  // namespace tavlo::host
