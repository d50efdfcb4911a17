/*
 * Hands the arguments after the program name to the parser and returns the command's exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "player/CommandLine.h"
#include "player/Resident.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return tavlo::player::RunKebri(tavlo::player::ParseKebriArguments(arguments), std::cout,
                                 std::cerr);
}
