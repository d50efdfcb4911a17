#pragma once

// kebri as a real second process, for the tests that start it.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tavlo::player::testing {

struct KebriRun {
  int status;
  std::string output;  // standard output and error together
};

inline KebriRun RunKebri(const std::string& arguments) {
  KebriRun run{-1, {}};
  FILE* pipe = ::popen((std::string(KEBRI_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tavlo::player::testing
