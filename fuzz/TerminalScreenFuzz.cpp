// What a command processor prints, drawn by the terminal emulation into the
// text plane: every byte sequence must draw within the plane's rows and give
// only cells the plane can show.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/TerminalScreen.h"
#include "host/TextPlane.h"

using namespace tavlo::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string replies;
  TerminalScreen screen(1, kTextRows - 1, [&replies](std::string_view reply) { replies += reply; });
  TextPlane plane;
  // In two halves, as output arrives in pieces.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  screen.Feed(bytes.substr(0, size / 2));
  screen.Draw(plane);
  screen.Feed(bytes.substr(size / 2));
  screen.Draw(plane);
  for (int column = 0; column < kTextColumns; ++column)
    if (plane.At(0, column) != TextCell{}) __builtin_trap();  // row 1 is not the terminal's
  if (plane.GetCursor().row < 1 || plane.GetCursor().row >= kTextRows) __builtin_trap();
  return 0;
}
