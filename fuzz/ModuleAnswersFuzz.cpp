// Whatever comes in on the module's input during a read: cut into pieces of
// any length, gathered by the input into exclusive messages, and taken by the
// reader as answers to the requests of a read. Every message the input lets
// through is framed F0h..F7h, and every answer the reader keeps lies inside
// the request it came for, with one data byte per address.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/MidiInput.h"
#include "midi/ModuleReader.h"

using namespace tavlo;

namespace {

class FuzzedModule final : public midi::ModuleLink {
 public:
  explicit FuzzedModule(host::ExclusiveQueue& queue) : queue_(queue) {}
  void SendRequest(std::span<const uint8_t>) override {}
  bool PopAnswer(std::vector<uint8_t>& message) override {
    if (!queue_.Pop(message)) return false;
    if (message.size() < 2 || message.front() != 0xF0 || message.back() != 0xF7) __builtin_trap();
    return true;
  }
  uint64_t Microseconds() override { return now_; }
  void Wait(uint64_t microseconds) override { now_ += microseconds; }
  bool StopKey() override { return false; }
  void ShowProgress(std::string_view) override {}

 private:
  host::ExclusiveQueue& queue_;
  uint64_t now_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto queue = std::make_shared<host::ExclusiveQueue>();
  auto input = host::MidiInput::Detached({}, host::InputRoles{true, queue});
  for (size_t i = 0; i < size;) {
    const size_t length = 1 + data[i] % 64;
    ++i;
    const size_t take = length < size - i ? length : size - i;
    if (take > 0) input->Receive(data + i, take);
    i += take;
  }
  const std::vector<midi::ReadRequest> requests = {
      {"system", "system", 0x40 << 14, 0x7F, {}},
      {"part 1", "part 1", 0x40 << 14 | 0x11 << 7, 0x4C, {}},
  };
  FuzzedModule module(*queue);
  // Long steps: a time limit passes in a few waits, not hundreds.
  const midi::ModuleReader::Pacing pacing{40000, 400000, 100000};
  const midi::ReadReport report = midi::ModuleReader(module, 0x10, pacing).Run(requests);
  for (const midi::ModuleAnswer& answer : report.answers) {
    bool inside = false;
    for (const midi::ReadRequest& request : requests)
      inside = inside || (answer.address >= request.address &&
                          answer.address + answer.data.size() <=
                              request.address + static_cast<uint32_t>(request.size));
    if (!inside || answer.data.empty()) __builtin_trap();
  }
  return 0;
}
