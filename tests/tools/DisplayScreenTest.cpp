/*
 * Drives a DisplayScreen with typed keys and checks the message it sends, the pattern it leaves in
 * the model, its cursor, the file it writes and the blinking of the cursor's outline. The fixture
 * tests queue their keys first and then run a new screen over the shared model, with F2 as the
 * last key to leave it. The blink test builds its own machine, so that it can move the clock and
 * look at a pixel at every pump.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "params/ScreenFixture.h"
#include "support/TemporaryDirectory.h"
#include "tools/DisplayScreen.h"

namespace tavlo::tools {
namespace {

using params::testing::kDown;
using params::testing::kF2;
using params::testing::kLeft;
using params::testing::kRight;
using params::testing::kUp;

class DisplayScreenTest : public params::testing::ScreenFixture {
 protected:
  DisplayScreenTest() { model_.displayPattern.fill(0x20); }
  // The cursor is copied out because the screen is gone once this returns. Each call starts a new
  // screen with the cursor back at its first place, while the model keeps its pattern.
  void Run(std::initializer_list<std::string> keys) {
    Push(keys);
    DisplayScreen screen(console_, model_, send_, host_);
    RunScreen(screen);
    cursor_ = {screen.CursorByte(), screen.CursorBit()};
  }
  std::string SentText() const {
    std::string text = midi::BytesToText(Sent());
    if (!text.empty()) text.pop_back();
    return text;
  }
  std::pair<int, int> cursor_;
};

TEST_F(DisplayScreenTest, LeavingSendsThePatternAsOneMessage) {
  Run({kF2});
  std::string expected = "F0 41 10 45 12 10 01 00";
  for (int i = 0; i < 64; ++i) expected += " 20";
  // The checksum brings the sum of address and data to a multiple of 128: 10h + 01h + 64 * 20h is
  // 2065, 17 more than 2048, and 128 - 17 = 111 = 6Fh.
  EXPECT_EQ(SentText(), expected + " 6F F7");
}

TEST_F(DisplayScreenTest, SpaceTogglesTheDotUnderTheCursorAndNoOtherBit) {
  model_.displayPattern.fill(0);
  Run({" ", kF2});
  EXPECT_EQ(model_.displayPattern[0], 0x10);
  EXPECT_EQ(Sent().at(8), 0x10);
  EXPECT_EQ(Sent().at(72), 0x5F);  // the checksum
  model_.displayPattern.fill(0x20);
  Run({kRight, " ", " ", " ", kF2});
  // Right moves from bit 4 to bit 3, and three toggles leave that dot set: 20h | 08h = 28h.
  EXPECT_EQ(model_.displayPattern[0], 0x28);
}

// The cursor starts at byte 1, bit 4. The columns are three blocks of 16 bytes with five dots
// each, bits 4 to 0 from left to right, so five steps right lead from byte 1 to byte 17, and one
// step left from the first column to byte 33, bit 0.
TEST_F(DisplayScreenTest, TheCursorWrapsAroundTheFifteenColumnsAndFortyEightBytes) {
  struct Case {
    std::vector<std::string> keys;
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      {{kLeft}, {33, 0}},  // leftmost column to the rightmost
      {{kUp}, {48, 4}},          {{kRight}, {1, 3}},
      {{kDown}, {2, 4}},         {{kRight, kRight, kRight, kRight, kRight}, {17, 4}},
      {{kLeft, kRight}, {1, 4}},
  };
  for (const Case& c : cases) {
    for (const std::string& key : c.keys) Push({key});
    Run({kF2});
    EXPECT_EQ(cursor_, c.cursor);
  }
}

TEST_F(DisplayScreenTest, UpperCaseSWritesThePartFile) {
  const auto previous = std::filesystem::current_path();
  const auto directory =
      std::filesystem::temp_directory_path() / ("tavlo_display_" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  std::filesystem::current_path(directory);
  Run({"s", kF2});
  EXPECT_FALSE(std::filesystem::exists("TAVLO.PRT"));
  Run({"S", kF2});
  std::ifstream in("TAVLO.PRT", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // 12 bytes of header, then 37 steps of four bytes, each F7 00 and two bytes of the message.
  // Without its F0 the message has 73 bytes, so a second F7 fills the last step.
  ASSERT_EQ(file.size(), 160u);
  EXPECT_EQ(file.substr(0, 12), std::string("RCPPR\x12\x98\x00\x98\x01\x00\x00", 12));
  EXPECT_EQ(file.substr(12, 8), std::string("\xF7\x00\x41\x10\xF7\x00\x45\x12", 8));
  EXPECT_EQ(file.substr(152, 8), std::string("\xF7\x00\x20\x6F\xF7\x00\xF7\xF7", 8));
  std::filesystem::remove("TAVLO.PRT");
  std::filesystem::create_directory("TAVLO.PRT");  // a directory is never replaced
  const int beeps = Beeps();
  Run({"S", kF2});
  EXPECT_EQ(Beeps() - beeps, 1);
  EXPECT_EQ(TextAt(25, 7, 47), "         **Err : TAVLO.PRT: Not a regular file.");
  std::filesystem::current_path(previous);
}

// Time passes only while the screen waits; keys come at their time.
class TimedFrontend final : public host::Frontend {
 public:
  TimedFrontend(host::VirtualClock& clock, std::deque<std::pair<uint64_t, std::string>> keys,
                std::function<void(uint64_t)> onPump)
      : clock_(clock), keys_(std::move(keys)), onPump_(std::move(onPump)) {}
  void Pump(host::Machine& machine, int waitMicroseconds) override {
    if (waitMicroseconds > 0) clock_.Delay(static_cast<uint64_t>(waitMicroseconds));
    onPump_(clock_.Microseconds());
    // Key times are in milliseconds, the clock in microseconds. Only the front key is looked at,
    // so the list must be in order of time, and one pump delivers at most one key.
    if (!keys_.empty() && clock_.Microseconds() >= keys_.front().first * 1000) {
      machine.Stream().Push(keys_.front().second);
      keys_.pop_front();
    } else if (keys_.empty() && waitMicroseconds > 0) {
      // With no keys left a waiting screen would never end, so the exception takes the test out of
      // it.
      throw host::ProgramExit{0};
    }
  }
  void Bell() override {}
  bool Headless() const override { return false; }

 private:
  host::VirtualClock& clock_;
  std::deque<std::pair<uint64_t, std::string>> keys_;
  std::function<void(uint64_t)> onPump_;
};

TEST(DisplayScreenBlink, TheCursorOutlineChangesColourEverySecond) {
  auto clock = std::make_unique<host::VirtualClock>();
  // The reference stays good after the move below, because the unique_ptr changes hands and the
  // clock itself stays where it is.
  host::VirtualClock& time = *clock;
  std::vector<std::pair<uint64_t, int>> seen;  // (ms, colour of the cursor outline)
  host::Machine* machinePointer = nullptr;
  auto frontend = std::make_unique<TimedFrontend>(
      time, std::deque<std::pair<uint64_t, std::string>>{{2500, kF2}}, [&](uint64_t now) {
        if (machinePointer != nullptr)
          seen.emplace_back(now / 1000, machinePointer->Graphics().Pixel(420 + 45, 17 + 14));
      });
  host::Machine machine(std::move(clock), std::move(frontend));
  machinePointer = &machine;
  console::Console console(machine);
  console.SetUpScreen(false, std::nullopt);
  params::ParameterModel model;
  midi::OutputPort port(machine);
  midi::NoPlayer player;
  midi::SendPath send(console, port, player, model, [](std::string_view) { return false; });
  params::testing::FakeScreenHost host(console);
  DisplayScreen screen(console, model, send, host);
  try {
    screen.Run();
  } catch (const host::ProgramExit&) {
  }
  // Samples exist only at pump times, so the first one at or after the wanted time is taken; -1
  // means there is none.
  const auto colourAt = [&](uint64_t ms) {
    for (const auto& [when, colour] : seen)
      if (when >= ms) return colour;
    return -1;
  };
  EXPECT_EQ(colourAt(500), 1);
  EXPECT_EQ(colourAt(1500), 6);
  EXPECT_EQ(colourAt(2200), 1);
  EXPECT_EQ(machine.Graphics().Pixel(420 + 45, 17 + 14), console.Roles().colMark);
}

}  // namespace
}  // namespace tavlo::tools
