// termios2 lives in the kernel's headers, which clash with <termios.h>; this
// file uses only them.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tavlo::host::outputs {

bool SetCustomBaud(int fd, int baud, std::string& error) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) {
    error = std::strerror(errno);
    return false;
  }
  settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
  settings.c_cflag |= BOTHER;
  settings.c_ispeed = static_cast<speed_t>(baud);
  settings.c_ospeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &settings) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace tavlo::host::outputs
