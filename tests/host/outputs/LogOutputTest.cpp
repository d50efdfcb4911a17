/*
 * Writes MIDI bytes through a LogOutput and reads the text file back to check its lines, its
 * flushing and its error reports. Failure to open comes back as a null pointer with a status,
 * while a write that fails later goes to the callback.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/outputs/LogOutput.h"

namespace tavlo::host::outputs {
namespace {

class LogOutputTest : public testing::Test {
 protected:
  std::string path = (std::filesystem::temp_directory_path() /
                      ("tavlo-log-" + std::to_string(::getpid()) + ".txt"))
                         .string();
  void TearDown() override { std::filesystem::remove(path); }

  std::string Log(const std::vector<uint8_t>& bytes) {
    OutputStatus status = OutputStatus::Ok();
    {
      // The log lives in this inner block, so it is destroyed before the file is read.
      auto log = LogOutput::Open(path, status);
      EXPECT_TRUE(status.IsOk()) << status.Message();
      for (uint8_t b : bytes) log->Receive(b);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(LogOutputTest, OneMessagePerLineInUpperCaseHexPairs) {
  EXPECT_EQ(Log({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7, 0x90, 0x3C, 0x64,
                 0x3E, 0x64, 0xFC}),
            "F0 41 10 42 12 40 00 7F 00 41 F7\n"
            "90 3C 64\n"
            "3E 64\n"  // running status: exactly the bytes received
            "FC\n");
}

TEST_F(LogOutputTest, ALineIsCompleteOnDiskAsSoonAsItsMessageIs) {
  OutputStatus status = OutputStatus::Ok();
  auto log = LogOutput::Open(path, status);
  // 05h completes the first message and B0h begins another. The log is still open during the read,
  // so the line is found only if it was flushed.
  for (uint8_t b : {0xC0, 0x05, 0xB0}) log->Receive(b);
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "C0 05");
}

TEST_F(LogOutputTest, AFullDiskIsReportedOnce) {
  std::vector<std::string> reports;
  {
    OutputStatus status = OutputStatus::Ok();
    // On Linux /dev/full opens normally but refuses every write for lack of space.
    auto log = LogOutput::Open("/dev/full", status,
                               [&](std::string_view message) { reports.emplace_back(message); });
    ASSERT_TRUE(log) << status.Message();
    for (uint8_t b : {0xC0, 0x05, 0xC0, 0x06}) log->Receive(b);
  }
  // Two messages fail, and the log is destroyed before the count, so a repeated report from either
  // place would show.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("/dev/full"), std::string::npos);
}

TEST_F(LogOutputTest, UnwritableFileIsAnErrorValue) {
  OutputStatus status = OutputStatus::Ok();
  EXPECT_EQ(LogOutput::Open("/nonexistent-dir/x.log", status), nullptr);
  EXPECT_FALSE(status.IsOk());
  EXPECT_NE(status.Message().find("/nonexistent-dir/x.log"), std::string::npos);
}

}  // namespace
}  // namespace tavlo::host::outputs
