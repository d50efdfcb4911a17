#include "host/Png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/GraphicsPlane.h"

namespace tavlo::host {
namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Opens a fresh file next to path (same directory, so rename stays atomic).
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool WritePng(const std::string& path, std::span<const uint32_t> pixels, std::string& error) {
  constexpr size_t kPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  if (pixels.size() != kPixels) {
    error = "screenshot needs " + std::to_string(kPixels) + " pixels, got " +
            std::to_string(pixels.size());
    return false;
  }
  std::vector<uint8_t> rgb(kPixels * 3);
  for (size_t i = 0; i < kPixels; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }

  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) {
    error = SystemError("cannot create", path);
    return false;
  }
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = SystemError("cannot open", temporary);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_stdio(&image, file, 0, rgb.data(), kScreenWidth * 3, nullptr) != 0;
  if (!written) error = std::string("cannot encode PNG: ") + image.message;
  png_image_free(&image);

  bool ok = written;
  if (ok && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) {
    error = SystemError("cannot write", temporary);
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = SystemError("cannot write", temporary);
    ok = false;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = SystemError("cannot replace", path);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace tavlo::host
