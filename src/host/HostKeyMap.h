#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Pc98Key.h"

namespace tavlo::host {

// The PC-9801 key at the place of a host key (by position, so a JIS or a US
// keyboard holds the keys the keyboard instrument expects), for the key
// matrix. Nothing for host keys the PC-9801 has no counterpart of.
std::optional<Pc98Key> Pc98KeyOfScancode(SDL_Scancode scancode);

// Whether the shift key is held, for the keys that give another code with it.
enum class ShiftState { Released, Held };

// The key text a host key puts into the key stream on its own: the function
// and editing keys (a zero byte and the code byte), TAB, RETURN, BS and ESC.
// Empty for the keys that type through text input and for keys with no text.
std::string KeyTextOfScancode(SDL_Scancode scancode, ShiftState shift);

// The key text of a letter key with CTRL held: its control character (the
// command processor's CTRL+C), except that CTRL+Z and CTRL+SHIFT+Z undo and
// redo as vf.1 and vf.2 do, as a desktop's programs have them. Empty for the
// keys other than letters.
std::string KeyTextOfControlChord(SDL_Scancode scancode, ShiftState shift);

// The key texts of a piece of host text input: one per character. Only ASCII
// reaches the program (and the yen sign as its CP932 byte 5Ch); other
// characters are dropped.
std::vector<std::string> KeyTextsOfTextInput(std::string_view utf8);

}  // namespace tavlo::host
