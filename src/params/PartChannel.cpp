/*
 * Prints a zero-based channel as a one-based number, or a dash filling the same two character
 * cells.
 */
#include "params/PartChannel.h"

namespace tavlo::params {

void PrintPartChannel(console::Console& console, const ParameterModel& model, int part) {
  console.LocateRowColumn(8 + part, 2);
  const int channel = model.Channel(part);
  if (channel >= Row::ChannelOff)
    console.Print(" -");
  else
    console.PrintUsing("##", channel + 1);
}

}  // namespace tavlo::params
