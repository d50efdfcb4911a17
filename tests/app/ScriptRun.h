#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "RunTavlo.h"

namespace tavlo::testing {

// The messages an MPU-401 log received, one per line.
inline std::vector<std::string> LogLines(const RunResult& run, const std::string& name) {
  std::istringstream in(run.ReadFile(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Runs the program with keys and the MPU-401 logged to mpu.log, after the
// start-up (so the GS reset of the start-up is not among the lines).
struct ScriptRun {
  RunResult run;
  std::vector<std::string> sent;
  const TextScreen& Screen() const { return run.screen; }
};

inline ScriptRun RunKeys(const std::string& keys, const std::string& iniPrefix = "",
                         std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"--mpu=log:mpu.log", "/N", "--keys", keys};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  ScriptRun result{RunTavlo(arguments, {}, true, iniPrefix), {}};
  result.sent = LogLines(result.run, "mpu.log");
  return result;
}

}  // namespace tavlo::testing
