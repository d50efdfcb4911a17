// Whatever a MIDI keyboard sends: cut into messages of one to three bytes,
// through the input queue, and played by the keyboard instrument on a
// headless machine. Only channel messages of three bytes may come out, one
// per sounding part.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/KeyboardInstrument.h"
#include "host/MidiInput.h"
#include "kit/HeadlessEditor.h"
#include "params/ParameterModel.h"

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::HeadlessEditor editor;
  params::ParameterModel& model = editor.model;
  app::KeyboardInstrument instrument(editor.console, model, editor.send);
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
  // What reached the interface: whole three-byte channel messages.
  const std::vector<uint8_t>& sent = editor.mpu.Bytes();
  if (sent.size() % 3 != 0) __builtin_trap();
  for (size_t i = 0; i < sent.size(); ++i)
    if ((i % 3 == 0) != (sent[i] >= 0x80) || sent[i] >= 0xF0) __builtin_trap();
  return 0;
}
