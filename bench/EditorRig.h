// The editor's parts without the program around them, for the benchmarks
// and the fuzz targets: a machine with the given frontend, the console, the
// model at its start-up values and the send path to an MPU-401 that takes
// every byte at once (by default one that forgets them).
#pragma once

#include <memory>
#include <optional>

#include "console/Console.h"
#include "host/Clocks.h"
#include "host/Frontend.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/PortBus.h"
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"
#include "midi/SendPath.h"
#include "params/ModelSetUp.h"
#include "params/ParameterModel.h"

namespace tavlo::bench {

// An MPU-401 that takes every byte at once and forgets it.
class NullMpu final : public host::PortDevice {
 public:
  bool Decodes(uint16_t port) const override { return port == 0xE0D0 || port == 0xE0D2; }
  uint8_t In(uint16_t port) override { return port == 0xE0D2 ? 0x80 : 0x00; }
  void Out(uint16_t, uint8_t) override {}
};

struct EditorRig {
  explicit EditorRig(
      std::unique_ptr<host::Frontend> frontend = std::make_unique<host::HeadlessFrontend>(),
      std::shared_ptr<host::PortDevice> mpu = std::make_shared<NullMpu>())
      : machine(std::make_unique<host::VirtualClock>(), std::move(frontend)),
        console(machine),
        port(machine),
        send(console, port, player, model, [](std::string_view) { return false; }) {
    machine.Ports().Attach(std::move(mpu));
    console.SetUpScreen(false, std::nullopt);
    params::InitParameterModel(model, send.Templates());
  }
  host::Machine machine;
  console::Console console;
  params::ParameterModel model;
  midi::OutputPort port;
  midi::NoPlayer player;
  midi::SendPath send;
};

}  // namespace tavlo::bench
