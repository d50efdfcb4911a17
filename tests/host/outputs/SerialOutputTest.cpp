/*
 * Sends bytes through SerialOutput into the device end of a pseudo-terminal and reads them back
 * from the master end. Other tests check that a device which cannot be used gives a null pointer
 * and a failure status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "host/outputs/SerialOutput.h"

namespace tavlo::host::outputs {
namespace {

// A pseudo-terminal stands in for the serial device.
class SerialOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The device end can be opened only after it has been granted and unlocked.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    device = ptsname(master);
  }
  void TearDown() override {
    // Still -1 when posix_openpt was not reached.
    if (master >= 0) ::close(master);
  }
  std::vector<uint8_t> ReadMaster(size_t count) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < count) {
      pollfd wait{master, POLLIN, 0};
      // One read may bring only part of the message, hence the loop. Five seconds without data end
      // it with a short result instead of a hang.
      if (::poll(&wait, 1, 5000) <= 0) break;
      uint8_t buffer[64];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
  }

  int master = -1;
  std::string device;
};

TEST_F(SerialOutputTest, WritesTheRawBytesAtEitherRate) {
  for (int baud : {31250, 38400}) {
    OutputStatus status = OutputStatus::Ok();
    auto serial = SerialOutput::Open(device, baud, status);
    ASSERT_TRUE(serial) << status.Message();
    // Raw mode: no byte is translated (0Ah would become 0Dh 0Ah otherwise).
    const uint8_t message[] = {0xF0, 0x41, 0x0A, 0x0D, 0xF7};
    EXPECT_TRUE(serial->Send(message).IsOk());
    EXPECT_EQ(ReadMaster(5), (std::vector<uint8_t>{0xF0, 0x41, 0x0A, 0x0D, 0xF7}));
  }
}

TEST_F(SerialOutputTest, DeviceThatIsNotATerminalIsAnErrorValue) {
  OutputStatus status = OutputStatus::Ok();
  EXPECT_EQ(SerialOutput::Open("/dev/null", 31250, status), nullptr);
  EXPECT_FALSE(status.IsOk());
  EXPECT_EQ(SerialOutput::Open("/nonexistent-tty", 31250, status), nullptr);
  // The status already held the /dev/null failure, so finding this path shows that it was
  // replaced.
  EXPECT_NE(status.Message().find("/nonexistent-tty"), std::string::npos);
}

}  // namespace
}  // namespace tavlo::host::outputs
