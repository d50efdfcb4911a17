#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/ProgramExit.h"

namespace tavlo::console {

// A headless machine and a console on it.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest()
      : machine(std::make_unique<host::VirtualClock>(), std::make_unique<host::HeadlessFrontend>()),
        console(machine) {}

  // Row (1-based) of the text plane as it shows.
  std::string RowText(int row) const {
    std::string text;
    for (int c = 0; c < host::kTextColumns; ++c)
      text.push_back(static_cast<char>(machine.Text().At(row - 1, c).character));
    return text;
  }
  std::string TextAt(int row, int column, int length) const {
    return RowText(row).substr(column - 1, length);
  }
  uint8_t AttributeAt(int row, int column) const {
    return machine.Text().At(row - 1, column - 1).attribute;
  }
  int PixelAt(int x, int y) const { return machine.Graphics().Pixel(x, y); }

  host::Machine machine;
  Console console;
};

// A frontend that types one key of its list each time the machine pumps it,
// as a user typing while the program waits; with the list used up a wait
// ends the run.
class TypingFrontend final : public host::Frontend {
 public:
  explicit TypingFrontend(std::deque<std::string> keys) : keys_(std::move(keys)) {}
  void Pump(host::Machine& machine, int waitMicroseconds) override {
    if (!keys_.empty()) {
      machine.Stream().Push(keys_.front());
      keys_.pop_front();
    } else if (waitMicroseconds > 0) {
      throw host::ProgramExit{0};
    }
  }
  void Bell() override {}
  bool Headless() const override { return false; }

 private:
  std::deque<std::string> keys_;
};

}  // namespace tavlo::console
