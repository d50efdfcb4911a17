#include <iostream>
#include <string>
#include <vector>

#include "player/CommandLine.h"
#include "player/Resident.h"

#if defined(__SANITIZE_ADDRESS__)
// libjack keeps a ring buffer of its own when no server answers (--list-outputs
// asks it); the sanitizer build must not count it as the program's leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:jack_ringbuffer_create\n"; }
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return tavlo::player::RunKebri(tavlo::player::ParseKebriArguments(arguments), std::cout,
                                 std::cerr);
}
