/*
 * Exercises the serial chip and the timer by writing to their ports and reading back status,
 * registers and transmitted bytes. The USART tests collect what is sent in a vector, so an empty
 * vector means silence on the line. The timer test runs once per clock case, and each divisor must
 * give the same MIDI rate.
 */
#include <gtest/gtest.h>

#include "host/devices/SystemTimer.h"
#include "host/devices/Usart8251.h"
#include "kit/RecordingSink.h"

namespace tavlo::host::devices {
namespace {

using kit::RecordingSink;

constexpr uint16_t kData = ports::kUsartData, kCommand = ports::kUsartCommand;

TEST(Usart8251Test, ThreeZerosThenResetReachModeAndCommandFromAnyState) {
  std::vector<uint8_t> sent;
  Usart8251 usart(RecordingSink::Into(sent));
  // The first zero may be taken as a synchronous mode, which makes the next two its sync
  // characters. After three, 0x40 can only be a command: the reset, after which 0x4E is the mode
  // and 0x35 a command.
  for (uint8_t value : {0x00, 0x00, 0x00, 0x40, 0x4E, 0x35}) usart.Out(kCommand, value);
  EXPECT_EQ(usart.Mode(), 0x4E);
  EXPECT_EQ(usart.CommandRegister(), 0x35);
  usart.Out(kData, 0xFC);
  EXPECT_EQ(sent, std::vector<uint8_t>{0xFC});
  EXPECT_EQ(usart.In(kCommand) & 0x47, ports::kUsartTxReady | ports::kUsartTxEmpty);
}

TEST(Usart8251Test, TransmitsNothingBeforeTheTransmitterIsEnabled) {
  std::vector<uint8_t> sent;
  Usart8251 usart(RecordingSink::Into(sent));
  usart.Out(kData, 0x90);
  for (uint8_t value : {0x4E, 0x04}) usart.Out(kCommand, value);  // mode; receive only
  usart.Out(kData, 0x90);
  EXPECT_TRUE(sent.empty());
}

TEST(Usart8251Test, FailingSelfTestShowsBreakDetect) {
  Usart8251 usart(nullptr, Usart8251Faults{.failSelfTest = true});
  EXPECT_NE(usart.In(kCommand) & ports::kUsartSyncDetect, 0);
}

struct ClockCase {
  SystemClock clock;
  uint8_t systemPort;
  int divisor;
};

class SystemTimerTest : public testing::TestWithParam<ClockCase> {};

TEST_P(SystemTimerTest, PortFortyTwoTellsTheClockAndTheDivisorGivesTheMidiRate) {
  SystemTimer timer(GetParam().clock);
  EXPECT_EQ(timer.In(ports::kSystemPort) & 0x20, GetParam().systemPort);
  timer.Out(ports::kTimerControl, 0xB6);
  timer.Out(ports::kTimerCounter2, static_cast<uint8_t>(GetParam().divisor));
  timer.Out(ports::kTimerCounter2, 0x00);
  EXPECT_EQ(timer.Divisor(), GetParam().divisor);
  EXPECT_EQ(timer.CounterMode(), 3);
  // The tolerance is 625 baud, so 30625 to 31875 passes.
  EXPECT_NEAR(timer.BaudRate(), 31250, 31250 / 50);
}

INSTANTIATE_TEST_SUITE_P(Clocks, SystemTimerTest,
                         testing::Values(ClockCase{SystemClock::EightMegahertzFamily, 0x20, 4},
                                         ClockCase{SystemClock::FiveMegahertzFamily, 0x00, 5}));

}  // namespace
}  // namespace tavlo::host::devices
