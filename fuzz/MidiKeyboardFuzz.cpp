// Whatever a MIDI keyboard sends: cut into messages of one to three bytes,
// through the input queue, and played by the keyboard instrument on a
// headless machine. Only channel messages of three bytes may come out, one
// per sounding part.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/KeyboardInstrument.h"
#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/MidiInput.h"
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"
#include "midi/SendPath.h"
#include "params/ModelSetUp.h"

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::Machine machine(std::make_unique<host::VirtualClock>(),
                        std::make_unique<host::HeadlessFrontend>());
  console::Console console(machine);
  params::ParameterModel model;
  midi::OutputPort port(machine);
  midi::NoPlayer player;
  midi::SendPath send(console, port, player, model, [](std::string_view) { return false; });
  params::InitParameterModel(model, send.Templates());
  app::KeyboardInstrument instrument(console, model, send);
  auto input = host::MidiInput::Detached({});
  // The first byte chooses the current part and its group.
  if (size > 0) {
    model.currentPart = 1 + data[0] % 16;
    model.partGroup[model.currentPart] = data[0] / 16 % 3;
  }
  for (size_t i = 1; i < size;) {
    const size_t length = 1 + data[i] % 3;
    ++i;
    const size_t take = length < size - i ? length : size - i;
    input->Receive(data + i, take);
    i += take;
    host::MidiInputMessage message;
    while (input->Pop(message)) {
      if (message.size == 0 || message.size > 3 || message.bytes[0] < 0x80 ||
          message.bytes[0] >= 0xF0)
        __builtin_trap();
      instrument.Forward(std::span(message.bytes.data(), message.size), 2);
    }
  }
  return 0;
}
