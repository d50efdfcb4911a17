/*
 * Prints the menu line and the channel column, setting the colour before the text each time.
 */
#include "app/RowText.h"

#include "params/PartChannel.h"

namespace tavlo::app {

void PrintMenuLine(console::Console& console, std::string_view line) {
  console.SetColour(console::kYellow);
  console.Locate(2502);
  console.Print(line);
}

void PrintChannel(console::Console& console, const params::ParameterModel& model, int part,
                  int colour, int background) {
  // 0 counts as a given background; only a negative one leaves the choice to SetColour.
  if (background >= 0)
    console.SetColourPair(colour, background);
  else
    console.SetColour(colour);
  params::PrintPartChannel(console, model, part);
}

}  // namespace tavlo::app
