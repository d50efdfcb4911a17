#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavlo::host {

// Writes a 640x400 screen (0x00RRGGBB per pixel, rows top first) as an 8-bit
// RGB PNG. The file is written beside the target under a temporary name and
// renamed over it, so a reader never sees half a picture. On failure returns
// false with a message in error and leaves any existing file alone.
bool WritePng(const std::string& path, std::span<const uint32_t> pixels, std::string& error);

}  // namespace tavlo::host
