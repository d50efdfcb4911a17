// Key scripts as --keys and --keys-file give them: parsed, then played on a
// headless machine's clock until used up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/Clocks.h"
#include "host/KeyScript.h"

using namespace tavlo::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto tokens = ParseKeyScript(script, error);
  if (!tokens) {
    if (error.empty()) __builtin_trap();  // a refused script always says why
    return 0;
  }
  const size_t count = tokens->size();
  VirtualClock clock;
  KeyScriptPlayer player(std::move(*tokens), clock);
  // Each token takes a read; a wait takes one more once the clock has
  // passed its end, as the machine's idle step moves it there.
  for (size_t reads = 0; reads < 3 * count + 2 && !player.UsedUp(); ++reads) {
    player.ReadKey();
    if (const auto end = player.WaitEnd(); end && *end > clock.Microseconds())
      clock.Delay(*end - clock.Microseconds());
  }
  if (!player.UsedUp()) __builtin_trap();  // a script always comes to its end
  return 0;
}
