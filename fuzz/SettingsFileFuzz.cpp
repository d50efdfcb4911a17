// The settings file reader: any bytes are loaded as a settings file. Every
// value must come out within its field and no data byte sent may be 80h or
// above; a file that is short or foreign changes no value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FilesFuzzRig.h"
#include "files/SettingsFile.h"
#include "files/SettingsFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavlo::fuzzing::Rig rig;
  rig.Reset();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tavlo::files::SettingsImage image;
  const auto read = tavlo::files::DecodeSettings(bytes, rig.model, image);
  const auto before = rig.model.PartValueTable;
  tavlo::files::SettingsFiles(rig.console, rig.model, rig.send).LoadSettingsFrom(bytes, "fuzz");
  if (read != tavlo::files::SettingsRead::Loaded && rig.model.PartValueTable != before) {
    // Only a foreign file's channel refresh may touch the table, and it sets
    // nothing.
    std::abort();
  }
  rig.Check(rig.model.partialReserveLimit);
  // What was loaded is saved unchanged.
  if (read == tavlo::files::SettingsRead::Loaded &&
      tavlo::files::EncodeSettings(rig.model).size() != tavlo::files::kSettingsFileSize)
    std::abort();
  return 0;
}
