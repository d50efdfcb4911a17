/*
 * Writes the editor's row 25 lines and the channel cells of the part table. Each function sets the
 * colour first, as Console prints in whichever was set last.
 */
#include "app/RowText.h"

#include "params/PartChannel.h"

namespace tavlo::app {

void PrintMenuLine(console::Console& console, std::string_view line) {
  console.SetColour(console::kYellow);
  console.Locate(2502);
  console.Print(line);
}

void PrintRowMessage(console::Console& console, std::string_view utf8) {
  constexpr size_t kWidth = 79;
  std::string text = console::Sjis(utf8);
  if (text.size() > kWidth) text.resize(kWidth);  // the names are ASCII where it is cut
  // 79 cells from column 2 end at column 80, so nothing of an earlier line stays.
  text.append(kWidth - text.size(), ' ');
  console.SetColour(console::kCyan);
  console.Locate(2502);
  console.Print(text);
}

void PrintChannel(console::Console& console, const params::ParameterModel& model, int part,
                  int colour, int background) {
  if (background >= 0)
    console.SetColourPair(colour, background);
  else
    console.SetColour(colour);
  params::PrintPartChannel(console, model, part);
}

}  // namespace tavlo::app
