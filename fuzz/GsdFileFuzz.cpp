// The GSD file reader: any bytes are loaded as a GSD file (sending, or
// quietly), then saved into. Loaded values stay within their fields, no data
// byte sent reaches 80h, and a save keeps every byte it does not own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FilesFuzzRig.h"
#include "files/GsdFile.h"
#include "files/GsdFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavlo::fuzzing::Rig rig;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The length's parity chooses the quiet start-up load or the command's
  // load, so the fuzzer reaches both.
  const bool quiet = (size & 1) != 0;
  rig.Reset();
  tavlo::files::GsdFiles(rig.console, rig.model, rig.send).LoadGsdFrom(bytes, quiet);
  rig.Check(rig.model.partialReserveLimit);
  if (quiet && !rig.mpu.Bytes().empty()) std::abort();
  if (tavlo::files::IsGsdFile(bytes)) {
    std::string saved(bytes);
    tavlo::files::WriteGsdFields(rig.model, saved);
    if (saved.size() < tavlo::files::kGsdFileSize) std::abort();
    // Bytes the save does not own: the head before the first field.
    const size_t head = std::min<size_t>(size, 36);
    if (saved.compare(0, head, bytes.substr(0, head)) != 0) std::abort();
    if (size > 47 && saved[47] != bytes[47]) std::abort();
  }
  return 0;
}
