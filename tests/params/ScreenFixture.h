/*
 * Gives the screen tests an editor to drive without a display: keys are queued on the machine's
 * stream, a screen runs on them, and the test then reads back text cells, pixels, beeps and the
 * bytes the MPU-401 recorded. Queue the keys before running the screen, which stops when they are
 * used up. The reference members all lead into one editor, so a change made through one shows in
 * the others.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/PortBus.h"
#include "host/ProgramExit.h"
#include "kit/FakeScreenHost.h"
#include "kit/HeadlessEditor.h"
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"
#include "midi/SendPath.h"
#include "params/EditingRules.h"
#include "params/ParameterModel.h"
#include "params/ScreenHost.h"

namespace tavlo::params::testing {

using FakeScreenHost = kit::FakeScreenHost;

inline std::string Key(int code) { return console::Console::KeyText(code); }
inline const std::string kRollUp = Key(console::Key::RollUp);
inline const std::string kRollDown = Key(console::Key::RollDown);
inline const std::string kUp = Key(console::Key::Up);
inline const std::string kDown = Key(console::Key::Down);
inline const std::string kLeft = Key(console::Key::Left);
inline const std::string kRight = Key(console::Key::Right);
inline const std::string kHomeClr = Key(console::Key::HomeClr);
inline const std::string kF2 = Key(console::Key::F2);
inline const std::string kF4 = Key(console::Key::F4);

// A headless editor with the model at its start-up values and the recording
// MPU-401 behind the send path.
class ScreenFixture : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so this entry is set again on a new model every
  // time.
  ScreenFixture() { model_.PartValueTable[Row::PartialReserve][kMaximumColumn] = 24; }

  void Push(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) machine_.Stream().Push(k);
  }
  // Runs a screen until a function key ends it or the keys are used up.
  template <typename Screen>
  void RunScreen(Screen& screen) {
    // The exit's status is dropped here, so a test that needs it must catch ProgramExit itself.
    // Other exceptions pass through and fail the test.
    try {
      screen.Run();
    } catch (const host::ProgramExit&) {
    }
  }

  // 1-based row and column, as the screens place their texts.
  std::string TextAt(int row, int column, int length) const {
    std::string text;
    // The text memory counts from 0: TextAt(2, 18, 3) reads row 1, columns 17 to 19.
    for (int c = column; c < column + length; ++c)
      text.push_back(static_cast<char>(machine_.Text().At(row - 1, c - 1).character));
    return text;
  }
  uint8_t AttributeAt(int row, int column) const {
    return machine_.Text().At(row - 1, column - 1).attribute;
  }
  int PixelAt(int x, int y) const { return machine_.Graphics().Pixel(x, y); }
  const std::vector<uint8_t>& Sent() const { return editor_.mpu.Bytes(); }
  void ClearSent() { editor_.mpu.Clear(); }
  int Beeps() const { return machine_.BeepCount(); }

  // Stays ahead of the members below: they bind to its parts in order of declaration, and host_ is
  // built on console_.
  kit::HeadlessEditor editor_;
  host::Machine& machine_ = editor_.machine;
  console::Console& console_ = editor_.console;
  ParameterModel& model_ = editor_.model;
  midi::OutputPort& port_ = editor_.port;
  midi::NoPlayer& player_ = editor_.player;
  midi::SendPath& send_ = editor_.send;
  FakeScreenHost host_{console_};
};

}  // namespace tavlo::params::testing
