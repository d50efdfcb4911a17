#include "app/RowText.h"

namespace tavlo::app {

void PrintMenuLine(console::Console& console, std::string_view line) {
  console.SetColour(console::kYellow);
  console.Locate(2502);
  console.Print(line);
}

void PrintChannel(console::Console& console, const params::ParameterModel& model, int part,
                  int colour, int background) {
  if (background >= 0)
    console.SetColourPair(colour, background);
  else
    console.SetColour(colour);
  console.LocateRowColumn(8 + part, 2);
  const int channel = model.Channel(part);
  if (channel >= params::Row::ChannelOff)
    console.Print(" -");
  else
    console.PrintUsing("##", channel + 1);
}

}  // namespace tavlo::app
