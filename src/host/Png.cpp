/*
 * Turns a full screen of packed pixels into a PNG file. The pixels are unpacked into three bytes
 * each, encoded by libpng into a string, and handed to ReplaceFile. A wrong pixel count or a
 * failed encoding returns before the file is touched.
 */
#include "host/Png.h"

#include <png.h>

#include <vector>

#include "host/AtomicFile.h"
#include "host/GraphicsPlane.h"

namespace tavlo::host {

bool WritePng(const std::string& path, std::span<const uint32_t> pixels, std::string& error) {
  constexpr size_t kPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  if (pixels.size() != kPixels) {
    error = path + ": a screenshot needs " + std::to_string(kPixels) + " pixels, got " +
            std::to_string(pixels.size());
    return false;
  }
  std::vector<uint8_t> rgb(kPixels * 3);
  // The top byte of a pixel is dropped: 0x00123456 becomes the bytes 12, 34, 56 in hex.
  for (size_t i = 0; i < kPixels; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }

  // Encoded in memory first, so the file is replaced in one step.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed, which the second call then takes as
  // its capacity.
  bool encoded = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), kScreenWidth * 3,
                                           nullptr) != 0;
  std::string bytes(encoded ? size : 0, '\0');
  if (encoded)
    encoded = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(),
                                        kScreenWidth * 3, nullptr) != 0;
  if (!encoded) {
    error = path + ": cannot encode PNG: " + image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  // The second call sets size to the bytes it wrote, so the string is cut to that.
  bytes.resize(size);
  const FileResult written = ReplaceFile(path, bytes);
  if (!written) error = written.message;
  return static_cast<bool>(written);
}

}  // namespace tavlo::host
