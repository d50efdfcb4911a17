// A small program for the window tests: draws a fixed screen of coloured
// text and graphics, then shows every key it reads and the key groups held,
// until ESC or the close button. Takes the machine's own options (--headless,
// --keys, --screenshot, --dump-text, --scale), so a window run can be
// compared with a headless run of the same keys.
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "host/GraphicsPlane.h"
#include "host/Machine.h"
#include "host/ProgramExit.h"
#include "host/TextEncoding.h"

namespace {

using namespace tavlo::host;

// Puts one byte in each cell, so a double-byte character takes two neighbouring cells. Nothing is
// clipped or wrapped here; the caller keeps the text within the row.
void Print(Machine& machine, int row, int column, const std::string& cp932, int colour,
           bool reverse = false) {
  for (size_t i = 0; i < cp932.size(); ++i)
    machine.Text().Put(
        row, column + static_cast<int>(i),
        TextCell{static_cast<uint8_t>(cp932[i]), TextAttribute::Make(colour, reverse)});
}

void DrawScreen(Machine& machine) {
  GraphicsPlane& g = machine.Graphics();
  g.SetMode(ColourMode::Sixteen);
  static constexpr std::array<uint16_t, 16> kPalette = {0xB98, 0x444, 0x0F0, 0x0FF, 0xF00, 0xDDD,
                                                        0xFF0, 0xFFF, 0x448, 0xC62, 0xE82, 0x145,
                                                        0xF58, 0xAFB, 0x282, 0x254};
  for (int i = 0; i < 16; ++i) g.SetPaletteEntry(i, kPalette[i]);
  g.Clear(0);
  g.FillRect(8, 8, 631, 120, 15);
  // Sixteen bars, one per palette entry, 38 pixels apart. The last starts at 16 + 38 * 15 = 586
  // and ends at 619.
  for (int i = 0; i < 16; ++i) g.FillRect(16 + 38 * i, 300, 16 + 38 * i + 33, 340, i);
  // Integer division makes a shallow staircase: one line down every ten pixels, from (120, 350) to
  // (519, 389).
  for (int x = 0; x < 400; ++x) g.SetPixel(120 + x, 350 + x / 10, 6);
  for (int y = 130; y < 290; y += 3) g.SetPixel(600, y, 7);

  Print(machine, 1, 2, "Window test", 7);
  for (int c = 1; c <= 7; ++c) {
    Print(machine, 2 + c, 2, "colour " + std::to_string(c), c);
    Print(machine, 2 + c, 20, " reverse " + std::to_string(c) + " ", c, true);
  }
  // Print expects CP932 bytes, while this literal is UTF-8. The text mixes characters two cells
  // wide with half-width kana that take one.
  Print(machine, 3, 40, Utf8ToCp932("音色エディタ ｶﾅ"), 6);
  Print(machine, 5, 40, "Press keys; ESC ends.", 3);
}

// Makes a key printable. Two bytes with a leading zero show the second as a number, so 0 and 72
// become "<72>". The key must not be empty; ShowKeys sorts that case out first.
std::string Shown(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0')
    return "<" + std::to_string(static_cast<uint8_t>(key[1])) + ">";
  // Control codes move up by 0x40, so 0x0D becomes "^M". The unsigned cast keeps bytes from 0x80
  // up from counting as negative and landing here.
  if (static_cast<uint8_t>(key[0]) < 0x20)
    return "^" + std::string(1, static_cast<char>(key[0] + 0x40));
  return key;
}

void ShowKeys(Machine& machine) {
  Print(machine, 11, 2, "keys:", 2);
  Print(machine, 13, 2, "held:", 2);
  int column = 8;
  std::array<int, 16> shownGroups;
  // -1 marks a group as not drawn yet, so the first pass shows the groups that read 0 as well.
  shownGroups.fill(-1);
  for (;;) {
    // The loop has no other way out than this exception or the one for ESC. main catches both and
    // still writes the dumps.
    if (machine.CloseRequested()) throw ProgramExit{0};
    const std::string key = machine.ReadKey();
    machine.IoWait();  // as the key-matrix scan of every key-wait pass
    for (int group = 0; group < 16; ++group) {
      const int bits = machine.KeyGroupBits(group);
      // Only changed groups are drawn again.
      if (bits == shownGroups[group]) continue;
      shownGroups[group] = bits;
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", bits);
      // Two digits and a gap make three columns per group, so group 15 stands at column 53.
      Print(machine, 13, 8 + 3 * group, hex, bits ? 6 : 7);
    }
    if (key.empty()) {
      // Rests only when no key was waiting, so a run of keys is read without this pause between
      // them.
      machine.IdleWait();
      continue;
    }
    if (key == "\x1b") throw ProgramExit{0};
    const std::string text = Shown(key);
    // Starts again at column 8 when the text would reach the right edge. Older keys stay visible
    // until they are written over.
    if (column + static_cast<int>(text.size()) >= kTextColumns) column = 8;
    Print(machine, 11, column, text, 7);
    column += static_cast<int>(text.size()) + 1;
  }
}

bool TakeValue(const std::string& arg, const std::string& name, std::string& value) {
  // Matches at the start of the argument only, and the equals sign is required: "--keys=ab" gives
  // "ab", while a bare "--keys" ends up as an unknown option. The value is left alone when nothing
  // matches.
  if (arg.rfind(name + "=", 0) != 0) return false;
  value = arg.substr(name.size() + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  MachineOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--headless") {
      options.frontend = FrontendKind::Headless;
    } else if (TakeValue(arg, "--keys", value)) {
      options.keyScript = value;
    } else if (TakeValue(arg, "--screenshot", value)) {
      options.screenshotPath = value;
    } else if (TakeValue(arg, "--dump-text", value)) {
      options.dumpTextPath = value;
    } else if (TakeValue(arg, "--scale", value)) {
      options.scale = std::stoi(value);
    } else {
      std::cerr << "window_driver: unknown option " << arg << "\n";
      return 64;
    }
  }
  std::unique_ptr<Machine> machine;
  try {
    // The constructor may itself ask for the program to end. There is then no machine to dump, so
    // that status is returned directly.
    machine = std::make_unique<Machine>(options);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  int status = 0;
  try {
    DrawScreen(*machine);
    ShowKeys(*machine);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  // Runs after either way of leaving ShowKeys, so the dumps hold the final screen.
  machine->WriteDumps();
  return status;
}
