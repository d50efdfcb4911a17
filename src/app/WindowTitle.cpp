/*
 * Builds the title from the chosen device and, for the three hardware devices, from the text its
 * output state shows at the moment of the call.
 */
#include "app/WindowTitle.h"

namespace tavlo::app {

std::string WindowTitle(midi::StartUpOutput chosen, const host::AttachedOutputs& outputs) {
  const std::string program = "TAVLO — ";
  const auto through = [&](const char* device,
                           const std::shared_ptr<host::outputs::OutputState>& state) {
    // A null state means nothing is attached, so the device is still named, followed by "no
    // output".
    return program + device + " → " + (state ? state->Shown() : "no output");
  };
  switch (chosen) {
    case midi::StartUpOutput::Player:
      return program + "resident player KEBRI";
    case midi::StartUpOutput::MpuBoard:
      return through("MPU-401", outputs.mpu);
    case midi::StartUpOutput::Serial:
      return through("RS-232C", outputs.serial);
    case midi::StartUpOutput::SoundBlaster:
      return through("Sound Blaster", outputs.soundBlaster);
    case midi::StartUpOutput::None:
      break;
  }
  return program + "no output";
}

}  // namespace tavlo::app
