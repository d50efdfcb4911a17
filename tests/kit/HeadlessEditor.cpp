/*
 * Wires the editor's parts together for tests; the console screen and the model's start values are
 * set in the constructor's body, once all members exist, because the model needs the send path's
 * templates.
 */
#include "kit/HeadlessEditor.h"

#include <optional>
#include <string_view>
#include <utility>

#include "host/Clocks.h"
#include "params/ModelSetUp.h"

namespace tavlo::kit {

HeadlessEditor::HeadlessEditor(std::unique_ptr<host::Frontend> frontend, Recording recording)
    : machine(std::make_unique<host::VirtualClock>(), std::move(frontend)),
      console(machine),
      port(machine),
      send(console, port, player, model, [](std::string_view) { return false; }),
      mpu(machine, recording) {
  console.SetUpScreen(false, std::nullopt);
  params::InitParameterModel(model, send.Templates());
}

}  // namespace tavlo::kit
