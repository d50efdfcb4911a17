/*
 * Turns the parameter model into one flat block of bytes and reads such a block back into a
 * separate image. Writing and reading walk the same four sections in the same order after the
 * ten-byte magic, so the read offsets must match the order of appending. Decoding takes only
 * limits from the model and leaves the model itself alone; a stored byte above its field's limit
 * is lowered to that limit.
 */
#include "files/SettingsFile.h"

#include <algorithm>

#include "params/ModelTables.h"

namespace tavlo::files {

namespace {

// Each offset is the one before plus its section's size: 10 + 64 = 74, 74 + 31 = 105, 105 + 21 x
// 16 = 441, and 441 + 4 x 82 = 769, the file size.
constexpr size_t kDisplayOffset = 10;
constexpr size_t kSystemOffset = 74;
constexpr size_t kPartOffset = 105;
constexpr size_t kDrumOffset = 441;
constexpr int kRows = 21;
constexpr int kSystemCount = 31;
constexpr int kStoredDrumParameters = 4;
constexpr std::string_view kMagicPrefix = "TAVLOV1.";
constexpr std::string_view kOldMagic = "TAVLOV1.0a";

char Byte(int value) { return static_cast<char>(static_cast<uint8_t>(value)); }
int Held(uint8_t value, int limit) { return std::min<int>(value, limit); }

}  // namespace

int PartValueLimit(const params::ParameterModel& model, int row) {
  if (row == params::Row::PartialReserve) return model.partialReserveLimit;
  if (row == params::Row::Channel) return params::Row::ChannelOff;
  if (row >= params::Row::VibratoRate && row <= params::Row::BendRange)
    return model.PartValueTable[row][params::kMaximumColumn];
  return 127;  // rows 0 and 20 are kept, not edited
}

int SystemValueLimit(int k) {
  return k < static_cast<int>(params::SystemFieldTable.size())
             ? params::SystemFieldTable[static_cast<size_t>(k)].maximum
             : 127;
}

std::string EncodeSettings(const params::ParameterModel& model) {
  std::string bytes(kSettingsMagic);
  bytes.reserve(kSettingsFileSize);
  for (const uint8_t b : model.displayPattern) bytes += static_cast<char>(b);
  for (const int16_t v : model.SystemValues) bytes += Byte(v);
  for (int row = 0; row < kRows; ++row)
    for (int part = 1; part <= params::kParts; ++part)
      bytes += Byte(model.PartValueTable[row][part]);
  for (int j = 0; j < kStoredDrumParameters; ++j)
    for (int n = 0; n < params::kDrumNotes; ++n) bytes += Byte(model.DrumValues[n][j]);
  return bytes;
}

SettingsRead DecodeSettings(std::string_view bytes, const params::ParameterModel& limits,
                            SettingsImage& image) {
  // The magic is tested before the length, so a three-byte file is NotSettings, not Short. Both
  // tests precede the first write to image, which a refused file therefore leaves untouched; bytes
  // past the 769th are ignored.
  if (!bytes.starts_with(kMagicPrefix)) return SettingsRead::NotSettings;
  if (bytes.size() < kSettingsFileSize) return SettingsRead::Short;
  const auto at = [&](size_t offset) { return static_cast<uint8_t>(bytes[offset]); };
  image.oldVersion = bytes.substr(0, kOldMagic.size()) == kOldMagic;
  for (size_t i = 0; i < image.displayPattern.size(); ++i)
    image.displayPattern[i] = static_cast<uint8_t>(Held(at(kDisplayOffset + i), 127));
  for (int k = 0; k < kSystemCount; ++k)
    image.systemValues[static_cast<size_t>(k)] =
        static_cast<int16_t>(Held(at(kSystemOffset + static_cast<size_t>(k)), SystemValueLimit(k)));
  // Parts count from 1 but are stored from 0: row 2, part 3 is read at 105 + 16 x 2 + 2 = 139.
  for (int row = 0; row < kRows; ++row)
    for (int part = 1; part <= params::kParts; ++part)
      image.partValues[static_cast<size_t>(row)][static_cast<size_t>(part)] =
          static_cast<int16_t>(Held(at(kPartOffset + static_cast<size_t>(16 * row + part - 1)),
                                    PartValueLimit(limits, row)));
  for (int j = 0; j < kStoredDrumParameters; ++j)
    for (int n = 0; n < params::kDrumNotes; ++n)
      image.drumValues[static_cast<size_t>(n)][static_cast<size_t>(j)] =
          static_cast<uint8_t>(Held(at(kDrumOffset + static_cast<size_t>(82 * j + n)), 127));
  return SettingsRead::Loaded;
}

}  // namespace tavlo::files
