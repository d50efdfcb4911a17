/*
 * Opens a serial device in raw mode and writes MIDI bytes to it, giving up when the line stays
 * blocked. Open hands the descriptor to the object first and sets it up afterwards, so a failed
 * set-up step closes it through the destructor. Send alternates write and poll on that
 * non-blocking descriptor until the whole message is out.
 */
#include "host/outputs/SerialOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavlo::host::outputs {
namespace {

// Gives 0 for a rate without a case here, such as 31250; Open then turns to SetCustomBaud.
speed_t StandardSpeed(int baud) {
  switch (baud) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<SerialOutput> SerialOutput::Open(const std::string& device, int baud,
                                                 OutputStatus& status) {
  // O_NONBLOCK keeps open from waiting for a carrier and makes a write to a full buffer return
  // EAGAIN, which Send's timed poll relies on.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    status = OutputStatus::Failure("cannot open " + device + ": " + std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<SerialOutput> output(new SerialOutput(fd, device));
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    status = OutputStatus::Failure(device + " is not a serial device: " + std::strerror(errno));
    return nullptr;
  }
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
  const speed_t speed = StandardSpeed(baud);
  if (speed != 0) {
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
  }
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    status = OutputStatus::Failure("cannot set up " + device + ": " + std::strerror(errno));
    return nullptr;
  }
  std::string error;
  // The custom rate comes after tcsetattr, which would otherwise put the old speed in settings
  // back.
  if (speed == 0 && !SetCustomBaud(fd, baud, error)) {
    status = OutputStatus::Failure("cannot set " + device + " to " + std::to_string(baud) +
                                   " baud: " + error);
    return nullptr;
  }
  status = OutputStatus::Ok();
  return output;
}

SerialOutput::~SerialOutput() { ::close(fd_); }

OutputStatus SerialOutput::Send(std::span<const uint8_t> message) {
  size_t done = 0;
  while (done < message.size()) {
    const ssize_t written = ::write(fd_, message.data() + done, message.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      return OutputStatus::Failure("cannot write to " + device_ + ": " + std::strerror(errno));
    // The time-out starts anew after each partial write, so it bounds one standstill and not the
    // whole message.
    pollfd wait{fd_, POLLOUT, 0};
    const int ready = ::poll(&wait, 1, kWriteTimeoutMilliseconds);
    if (ready == 0) return OutputStatus::Failure(device_ + " takes no more bytes");
    if (ready < 0 && errno != EINTR)
      return OutputStatus::Failure("cannot write to " + device_ + ": " + std::strerror(errno));
  }
  return OutputStatus::Ok();
}

}  // namespace tavlo::host::outputs
