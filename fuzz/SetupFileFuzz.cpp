// Load's readers of other programs' setups: any bytes as a .syx, .ex, .mid
// or .def file. Every value must come out within its field, no data byte
// sent may be 80h or above, and a file that gives no setup changes nothing
// and sends nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "FilesFuzzRig.h"
#include "files/SettingsFiles.h"
#include "files/SetupFiles.h"
#include "files/SetupRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavlo::fuzzing::Rig rig;
  rig.Reset();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tavlo::files::SetupRead read = tavlo::files::ReadSetup(std::span(data, size));
  const auto before = rig.model.PartValueTable;
  const auto drums = rig.model.DrumValues;
  tavlo::files::SettingsFiles settings(rig.console, rig.model, rig.send);
  tavlo::files::SetupFiles(rig.console, rig.model, rig.send, settings)
      .LoadSetupFrom(bytes, "fuzz.syx");
  if (!read.error.empty() && (rig.model.PartValueTable != before || rig.model.DrumValues != drums ||
                              !rig.mpu.Bytes().empty()))
    std::abort();
  rig.Check(rig.model.partialReserveLimit);
  return 0;
}
