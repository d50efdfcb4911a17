// Compares a module's memory after two runs of messages:
//   gs_state_compare FILE.syx MESSAGES
// FILE.syx holds exclusive messages back to back; MESSAGES one message a
// line in hex ("f0 41 10 ..."). Prints every value that differs; exit
// status 0 when none does, 1 when one does, 64 on bad arguments.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gs/AddressMap.h"
#include "gs/GsMemory.h"

using tavlo::gs::GsMemory;

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  std::ifstream syx(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(syx)),
                                   std::istreambuf_iterator<char>());
  GsMemory fromFile;
  std::vector<uint8_t> message;
  for (const uint8_t byte : bytes) {
    if (byte == 0xF0) message.clear();
    message.push_back(byte);
    if (byte == 0xF7) fromFile.Apply(message);
  }
  GsMemory played;
  std::ifstream lines(argv[2]);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream hex(line);
    message.clear();
    for (unsigned byte = 0; hex >> std::hex >> byte;) message.push_back(static_cast<uint8_t>(byte));
    played.Apply(message);
  }
  int differences = 0;
  for (const tavlo::gs::Block& block : tavlo::gs::Blocks())
    for (const tavlo::gs::Field& field : block.fields)
      for (int value = 0; value < field.count; ++value) {
        const auto address =
            block.start + field.Offset() + static_cast<tavlo::gs::Address>(value * field.size);
        const int want = fromFile.Read(block.model, address);
        const int got = played.Read(block.model, address);
        if (want == got) continue;
        if (++differences <= 20)
          std::printf("%s: %d played, %d in the file\n",
                      tavlo::gs::NameOf(*tavlo::gs::Locate(block.model, address)).c_str(), got,
                      want);
      }
  if (fromFile == GsMemory()) {
    std::printf("the file sets nothing\n");
    return 1;
  }
  return differences == 0 ? 0 : 1;
}
