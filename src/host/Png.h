#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavlo::host {

// Writes a 640x400 screen (0x00RRGGBB per pixel, rows top first) as an 8-bit
// RGB PNG, replacing the file as ReplaceFile does (a regular file or a
// missing one only). On failure returns false with a line naming the file
// and the reason in error, and leaves any existing file alone.
bool WritePng(const std::string& path, std::span<const uint32_t> pixels, std::string& error);

}  // namespace tavlo::host
