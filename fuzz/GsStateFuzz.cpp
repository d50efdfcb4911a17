// Bytes as a device model hands them to the built-in synthesizer: whole
// messages out of the stream, each taken by the GS state. A message the
// state refuses must leave it as it was.
#include <cstddef>
#include <cstdint>

#include "host/outputs/GsState.h"
#include "host/outputs/MessageAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tavlo::host::outputs::GsState;
  using tavlo::host::outputs::GsUpdate;
  tavlo::host::outputs::MessageAssembler assembler;
  GsState state;
  for (size_t i = 0; i < size; ++i) {
    const auto message = assembler.Feed(data[i]);
    if (message.empty()) continue;
    const GsState before = state;
    if (state.Apply(message).kind == GsUpdate::Kind::Rejected && !(state == before))
      __builtin_trap();
  }
  return 0;
}
