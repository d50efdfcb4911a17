// Bytes as a device model hands them to the built-in synthesizer: whole
// messages out of the stream, each taken by the module's memory. A message
// the memory refuses must leave it as it was; a data request is answered
// with data sets the memory takes again.
#include <cstddef>
#include <cstdint>

#include "gs/Exclusive.h"
#include "gs/GsMemory.h"
#include "host/outputs/MessageAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tavlo::gs::GsMemory;
  using tavlo::gs::GsUpdate;
  tavlo::host::outputs::MessageAssembler assembler;
  GsMemory memory;
  for (size_t i = 0; i < size; ++i) {
    const auto message = assembler.Feed(data[i]);
    if (message.empty()) continue;
    for (const auto& answer : memory.Answer(message)) {
      const auto parsed = tavlo::gs::ParseExclusive(answer);
      if (parsed.status != tavlo::gs::Exclusive::Status::Valid ||
          parsed.data.size() > GsMemory::kPacketBytes)
        __builtin_trap();
      GsMemory copy = memory;
      if (!copy.Apply(answer).Taken()) __builtin_trap();
    }
    const GsMemory before = memory;
    if (memory.Apply(message).kind == GsUpdate::Kind::Rejected && !(memory == before))
      __builtin_trap();
  }
  return 0;
}
