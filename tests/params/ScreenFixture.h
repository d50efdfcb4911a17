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
#include "midi/OutputPort.h"
#include "midi/PlayerService.h"
#include "midi/SendPath.h"
#include "params/EditingRules.h"
#include "params/ParameterModel.h"
#include "params/ScreenHost.h"

namespace tavlo::params::testing {

// An MPU-401 that always takes a byte and never has input; keeps what it got.
class MpuCapture final : public host::PortDevice {
 public:
  bool Decodes(uint16_t port) const override { return port == 0xE0D0 || port == 0xE0D2; }
  // In the MPU-401 status, bit 7 set means no input is waiting and bit 6 clear means it can take a
  // byte. 0x80 says both, so a sender never has to wait.
  uint8_t In(uint16_t port) override { return port == 0xE0D2 ? 0x80 : 0x00; }
  void Out(uint16_t port, uint8_t value) override {
    // Writes to 0xE0D2 are commands and are dropped, which leaves just the data stream to compare.
    if (port == 0xE0D0) bytes.push_back(value);
  }
  std::vector<uint8_t> bytes;
};

// The command loop's side: function keys and TAB end the screen.
class FakeScreenHost final : public ScreenHost {
 public:
  explicit FakeScreenHost(console::Console& console) : console_(console) {}
  void CommonKeys(int& flag) override {
    const int code = console::Console::KeyCode(console_.LastKey());
    // The range test relies on F1 to F10 having consecutive codes. Other keys leave the flag as
    // the caller set it.
    if ((code >= console::Key::F1 && code <= console::Key::F10) || code == console::Key::Tab)
      flag = -1;
  }
  int CurrentMode() const override { return mode; }
  uint16_t PlayerVersionWord() const override { return versionWord; }
  void MarkFollowCacheUnseen(int first, int last) override { unseen.emplace_back(first, last); }
  void WritePlayerController(int offset, uint8_t value) override {
    controllerWrites.emplace_back(offset, value);
  }

  int mode = 2;
  uint16_t versionWord = 0;
  // Calls are recorded in order and have no other effect, so a test can check what the screen
  // asked for.
  std::vector<std::pair<int, int>> unseen;
  std::vector<std::pair<int, uint8_t>> controllerWrites;

 private:
  console::Console& console_;
};

// The constants below are built during static initialisation, so KeyText must work before main
// runs.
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

// A headless machine with the model at its start-up values and a capturing
// MPU-401 behind the send path.
class ScreenFixture : public ::testing::Test {
 protected:
  // Members are constructed in the order of their declaration, not of this list. The machine must
  // stay declared before the console that uses it, and the model before the send path. mpu_ comes
  // last but exists before the body attaches it.
  ScreenFixture()
      : machine_(std::make_unique<host::VirtualClock>(),
                 std::make_unique<host::HeadlessFrontend>()),
        console_(machine_),
        port_(machine_),
        send_(console_, port_, player_, model_, [](std::string_view) { return false; }),
        host_(console_) {
    machine_.Ports().Attach(mpu_);
    console_.SetUpScreen(false, std::nullopt);
    InitParameterModel(model_, send_.Templates());
    // Set after InitParameterModel, so 24 stands whatever the start-up values put there.
    model_.PartValueTable[Row::PartialReserve][kMaximumColumn] = 24;
  }

  void Push(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) machine_.Stream().Push(k);
  }
  // Runs a screen until a function key ends it or the keys are used up.
  template <typename Screen>
  void RunScreen(Screen& screen) {
    try {
      screen.Run();
    } catch (const host::ProgramExit&) {
    }
  }

  // 1-based row and column, as the screens place their texts.
  std::string TextAt(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c)
      text.push_back(static_cast<char>(machine_.Text().At(row - 1, c - 1).character));
    return text;
  }
  uint8_t AttributeAt(int row, int column) const {
    return machine_.Text().At(row - 1, column - 1).attribute;
  }
  int PixelAt(int x, int y) const { return machine_.Graphics().Pixel(x, y); }
  // A live reference, not a copy: later sends and ClearSent change what it shows.
  const std::vector<uint8_t>& Sent() const { return mpu_->bytes; }
  void ClearSent() { mpu_->bytes.clear(); }
  int Beeps() const { return machine_.BeepCount(); }

  host::Machine machine_;
  console::Console console_;
  ParameterModel model_;
  midi::OutputPort port_;
  midi::NoPlayer player_;
  midi::SendPath send_;
  FakeScreenHost host_;
  std::shared_ptr<MpuCapture> mpu_ = std::make_shared<MpuCapture>();
};

}  // namespace tavlo::params::testing
