/*
 * Builds a set of outputs by hand and checks the title made from it, first for each start-up
 * choice and then as one output's state changes. The title is worked out anew at each call from
 * the shared state objects, so a change made through outputs.mpu shows in the next title.
 */
#include <gtest/gtest.h>

#include "app/WindowTitle.h"

namespace tavlo::app {
namespace {

using host::outputs::OutputState;
using midi::StartUpOutput;

TEST(WindowTitleTest, NamesTheChosenDeviceAndItsOutputAsItStandsNow) {
  host::AttachedOutputs outputs;
  outputs.mpu = std::make_shared<OutputState>("JACK midi-monitor");
  outputs.soundBlaster = std::make_shared<OutputState>("built-in synthesizer");
  struct Case {
    StartUpOutput chosen;
    const char* title;
  };
  // No state is attached for the serial port, so its title ends in "no output".
  for (const Case& c : {
           Case{StartUpOutput::MpuBoard, "TAVLO — MPU-401 → JACK midi-monitor"},
           Case{StartUpOutput::SoundBlaster, "TAVLO — Sound Blaster → built-in synthesizer"},
           Case{StartUpOutput::Serial, "TAVLO — RS-232C → no output"},
           Case{StartUpOutput::None, "TAVLO — no output"},
           Case{StartUpOutput::Player, "TAVLO — resident player KEBRI"},
       })
    EXPECT_EQ(WindowTitle(c.chosen, outputs), c.title);

  outputs.mpu->SetLost(true);
  outputs.mpu->CountDropped();
  EXPECT_EQ(WindowTitle(StartUpOutput::MpuBoard, outputs),
            "TAVLO — MPU-401 → JACK midi-monitor (lost, 1 dropped)");
  outputs.mpu->SetLost(false);
  EXPECT_EQ(WindowTitle(StartUpOutput::MpuBoard, outputs), "TAVLO — MPU-401 → JACK midi-monitor");
}

}  // namespace
}  // namespace tavlo::app
