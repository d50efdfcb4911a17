#include <gtest/gtest.h>

#include <filesystem>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

// An output that cannot be opened, or fails while writing, leaves the run
// going without it; the run still writes its dumps, then ends with 74.
TEST(OutputFailure, HeadlessRunEndsWith74AfterItsDumps) {
  struct Case {
    const char* option;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"--mpu=log:mpu.log", 0, ""},
      {"--mpu=log:/nonexistent/dir/mpu.log", 74, "--mpu=log:/nonexistent/dir/mpu.log: cannot"},
      {"--mpu=log:/dev/full", 74, "--mpu=log:/dev/full: cannot write /dev/full"},
      {"--serial=serial:/nonexistent/tty", 74, "--serial=serial:/nonexistent/tty: "},
      {"--sb=wav:/nonexistent/dir/a.wav", 74, "--sb=wav:/nonexistent/dir/a.wav: cannot"},
      {"--sb=wav:/dev/full", 74, "--sb=wav:/dev/full: cannot"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunTavlo({c.option, "--keys", "5 WAIT:100"});
    EXPECT_EQ(run.status, c.status) << c.option << "\n" << run.stderrText;
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.screen.rows.size(), 25u) << c.option;  // the dump was written
  }
}

// JACK without a server: the output fails (74) and nothing of libjack's
// start-up shows as a leak under the sanitizer build; listing the outputs
// ends as a success.
TEST(OutputFailure, JackWithoutAServer) {
  const std::vector<std::pair<std::string, std::string>> noServer = {
      {"JACK_DEFAULT_SERVER", "tavlo-none-" + std::to_string(::getpid())},
      {"JACK_NO_START_SERVER", "1"}};
  const RunResult jack = RunTavlo({"--mpu=jack:nothing"}, noServer);
  EXPECT_EQ(jack.status, 74) << jack.stderrText;
  EXPECT_NE(jack.stderrText.find("--mpu=jack:nothing: "), std::string::npos) << jack.stderrText;
  const RunResult list = RunTavlo({"--list-outputs"}, noServer);
  EXPECT_EQ(list.status, 0) << list.stderrText;
}

}  // namespace
}  // namespace tavlo::testing
