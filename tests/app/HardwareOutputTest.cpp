#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "RunTavlo.h"

namespace tavlo::testing {
namespace {

size_t Count(const std::string& bytes, const std::string& message) {
  size_t count = 0;
  for (size_t at = bytes.find(message); at != std::string::npos; at = bytes.find(message, at + 1))
    ++count;
  return count;
}

// A headless run paces a hardware output on its own clock: far more
// messages than the queue holds all reach the device, and the run ends as
// a success at once instead of after minutes of real-time gaps.
TEST(HardwareOutput, HeadlessRunSendsEveryMessage) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string device = ::ptsname(master);
  // Held open so the master never sees the device hang up between opens.
  const int slave = ::open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);

  std::string received;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (;;) {
      pollfd wait{master, POLLIN, 0};
      if (::poll(&wait, 1, 200) <= 0) {
        if (done) return;
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got > 0) received.append(buffer, static_cast<size_t>(got));
    }
  });

  std::string keys;
  constexpr int kPairs = 5100;  // 10 200 exclusive messages: above the queue's 10 000
  for (int i = 0; i < kPairs; ++i) keys += "INS DEL ";
  const RunResult run = RunTavlo({"--serial=serial:" + device, "/N", "--keys", keys});
  done = true;
  reader.join();
  ::close(slave);
  ::close(master);

  EXPECT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.stderrText, "tavlo: << MPU NOT READY >>\n");  // the board is absent
  const std::string receives("\xF0\x41\x10\x42\x12\x40\x11\x08\x01\x26\xF7", 11);
  const std::string ignores("\xF0\x41\x10\x42\x12\x40\x11\x08\x00\x27\xF7", 11);
  EXPECT_EQ(Count(received, receives), kPairs);
  EXPECT_EQ(Count(received, ignores), kPairs);
}

}  // namespace
}  // namespace tavlo::testing
