// Sends the GS reset and a note through one host output, as a device model
// would hand them over byte by byte, then closes it (a paced output sends
// its queue first). Used by the JACK end-to-end test.
#include <cstdint>
#include <iostream>
#include <string>

#include "host/outputs/OutputFactory.h"

int main(int argc, char** argv) {
  using namespace tavlo::host::outputs;
  if (argc != 2) {
    std::cerr << "usage: jack_send OUTPUT   (for example jack:midi_dump)\n";
    return 64;
  }
  std::string error;
  const auto choice = OutputChoice::Parse(argv[1], error);
  if (!choice) {
    std::cerr << "jack_send: " << error << "\n";
    return 64;
  }
  OutputEnvironment environment;
  environment.microseconds = [] { return uint64_t{0}; };
  int failures = 0;
  environment.report = [&failures](std::string_view message) {
    std::cerr << "jack_send: " << message << "\n";
    ++failures;
  };
  OutputStatus status = OutputStatus::Ok();
  auto output = OpenOutput(*choice, environment, status);
  if (!output) {
    std::cerr << "jack_send: " << (status.IsOk() ? "no output" : status.Message()) << "\n";
    return 1;
  }
  for (uint8_t b :
       {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7, 0x90, 0x3C, 0x64})
    output->Receive(b);
  output.reset();
  return failures == 0 ? 0 : 1;
}
