#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "RunTavlo.h"

namespace tavlo::testing {

// A key pressed count times, each press apart (" WAIT:1 KEY" each).
inline std::string Repeat(const std::string& key, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += " WAIT:1 " + key;
  return keys;
}

// The messages an MPU-401 log received, one per line.
inline std::vector<std::string> LogLines(const RunResult& run, const std::string& name) {
  std::istringstream in(run.ReadFile(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// A run of the program and the messages its MPU-401 received.
struct ScriptRun {
  RunResult run;
  std::vector<std::string> sent;
  const TextScreen& Screen() const { return run.screen; }
};

// Runs the program with keys and the MPU-401 logged to mpu.log, without the
// start-up's GS reset (/N), so the lines are what the keys sent. iniText is
// written before the shipped tavlo.ini's first line (its sections come
// first), or with Ini::Own is the whole file.
enum class Ini { Shipped, Own };
inline ScriptRun RunKeys(const std::string& keys, const std::string& iniText = "",
                         Ini ini = Ini::Shipped) {
  const std::vector<std::string> arguments = {"--mpu=log:mpu.log", "/N", "--keys", keys};
  ScriptRun result{RunTavlo(arguments, {}, ini == Ini::Shipped, iniText), {}};
  result.sent = LogLines(result.run, "mpu.log");
  return result;
}

}  // namespace tavlo::testing
