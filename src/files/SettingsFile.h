#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "params/ParameterModel.h"

namespace tavlo::files {

// The settings file: "TAVLOV1.20", the display pattern, SystemValues 0-30,
// PartValueTable rows 0-20 x parts 1-16 and DrumValues parameters 0-3 x the
// 82 notes, one byte each, 769 bytes in all.
inline constexpr size_t kSettingsFileSize = 769;
inline constexpr std::string_view kSettingsMagic = "TAVLOV1.20";

std::string EncodeSettings(const params::ParameterModel& model);

// What a settings file holds, every value already held to its field's range.
struct SettingsImage {
  bool oldVersion = false;  // "TAVLOV1.0a": its receive channels are not trusted
  std::array<uint8_t, 64> displayPattern{};
  std::array<int16_t, 31> systemValues{};
  std::array<std::array<int16_t, params::kParts + 1>, 21> partValues{};  // [row][part 1-16]
  std::array<std::array<uint8_t, 4>, params::kDrumNotes> drumValues{};
};

enum class SettingsRead {
  Loaded,
  NotSettings,  // the first eight bytes are not "TAVLOV1."
  Short,        // a settings file that ends before its last value
};

// Reads bytes into image. Limits come from the model's maximum column and
// partialReserveLimit; SystemValues from the All screen's field maxima.
SettingsRead DecodeSettings(std::string_view bytes, const params::ParameterModel& limits,
                            SettingsImage& image);

// The largest value a file may give part row `row` (0-20) of the model.
int PartValueLimit(const params::ParameterModel& model, int row);
// The largest value a file may give system value k (0-30).
int SystemValueLimit(int k);

}  // namespace tavlo::files
