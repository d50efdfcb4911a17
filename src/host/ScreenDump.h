#pragma once

#include <string>

#include "host/TextPlane.h"

namespace tavlo::host {

// The text dump of a screen: 25 lines of the visible page as UTF-8 (a
// double-byte character's two cells give one character, a byte that does
// not decode "?", control bytes a space), an empty line, 25 lines of one
// attribute character per cell ('0'-'7' the colour, 'A'-'H' the colour in
// reverse video), then "beeps N". Every line ends in '\n'.
std::string TextDump(const TextPlane& text, int beeps);

}  // namespace tavlo::host
