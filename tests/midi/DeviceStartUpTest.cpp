/*
 * Checks which MIDI output start-up chooses when devices are present, absent, busy or broken. A
 * test attaches device models to the machine's ports, calls Run, then compares the chosen output,
 * the port addresses, the NOT READY rows, the beeps and the time spent. The order seen is the MPU
 * board, the serial port, then the Sound Blaster scan, with a row written for each one that fails.
 * Bytes sent afterwards land in one vector per kind of device, which shows where the output really
 * goes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/Console.h"
#include "host/Clocks.h"
#include "host/HeadlessFrontend.h"
#include "host/Machine.h"
#include "host/PortBus.h"
#include "host/devices/Mpu401.h"
#include "host/devices/SoundBlasterMpu.h"
#include "host/devices/SystemTimer.h"
#include "host/devices/Usart8251.h"
#include "kit/RecordingSink.h"
#include "midi/DeviceStartUp.h"

namespace tavlo::midi {
namespace {

using host::devices::Mpu401;
using host::devices::Mpu401Faults;
using host::devices::SoundBlasterMpu;
using host::devices::SystemTimer;
using host::devices::Usart8251;
using host::devices::Usart8251Faults;
using kit::PortSpy;
using kit::RecordingSink;
using Bytes = std::vector<uint8_t>;

constexpr const char* kMpuNotReady = "<< MPU NOT READY >>";
constexpr const char* kSerialNotReady = "<< RS232C NOT READY >>";
constexpr const char* kSoundBlasterNotReady = "<< Sound Blaster NOT READY >>";

class DeviceStartUpTest : public testing::Test {
 protected:
  // Declared first because the console and the port are constructed from it.
  host::Machine machine{std::make_unique<host::VirtualClock>(),
                        std::make_unique<host::HeadlessFrontend>()};
  console::Console console{machine};
  OutputPort port{machine};
  std::shared_ptr<SystemTimer> timer;
  Bytes mpuBytes, serialBytes, soundBlasterBytes;

  // SetUp calls this after the whole fixture is constructed, so an override in a derived fixture
  // decides the timer's clock.
  virtual host::devices::SystemClock Clock() const {
    return host::devices::SystemClock::EightMegahertzFamily;
  }
  void SetUp() override {
    timer = std::make_shared<SystemTimer>(Clock());
    machine.Ports().Attach(timer);
  }

  // The faults act during start-up; a test that wants them later changes them through the returned
  // pointer.
  std::shared_ptr<Mpu401> AddMpu(Mpu401Faults faults = {}) {
    auto mpu = std::make_shared<Mpu401>(0xE0D0, 0xE0D2, RecordingSink::Into(mpuBytes), faults);
    machine.Ports().Attach(mpu);
    return mpu;
  }
  void AddUsart(Usart8251Faults faults = {}) {
    machine.Ports().Attach(std::make_shared<Usart8251>(RecordingSink::Into(serialBytes), faults));
  }
  void AddSoundBlaster(uint16_t base, Mpu401Faults faults = {}) {
    machine.Ports().Attach(
        std::make_shared<SoundBlasterMpu>(base, RecordingSink::Into(soundBlasterBytes), faults));
  }
  StartUpOutput Run(MpuProbe probe = MpuProbe::Try) {
    return DeviceStartUp(console, port, PlayerPresence::Absent, probe);
  }
  // Row 1-25 of the text screen, without trailing spaces.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < host::kTextColumns; ++c)
      text.push_back(static_cast<char>(machine.Text().At(row - 1, c).character));
    // The explicit length 2 makes the NUL part of the set, which a plain C string would cut off.
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased
    // and the row reads as "".
    text.erase(text.find_last_not_of(" \0", std::string::npos, 2) + 1);
    return text;
  }
  void Send(const Bytes& bytes) {
    for (uint8_t b : bytes) port.WriteByte(b);
  }
};

TEST_F(DeviceStartUpTest, WorkingMpuBoardIsChosenSilentlyAndTakesTheBytes) {
  auto mpu = AddMpu();
  // A working serial port is present as well, so the empty serialBytes at the end proves that the
  // board was preferred.
  AddUsart();
  EXPECT_EQ(Run(), StartUpOutput::MpuBoard);
  EXPECT_EQ(port.DataPort, 0xE0D0);
  EXPECT_EQ(port.StatusPort, 0xE0D2);
  EXPECT_FALSE(port.OutputNotReady);
  EXPECT_TRUE(mpu->UartMode());
  EXPECT_EQ(machine.BeepCount(), 0);
  EXPECT_EQ(Row(1), "");
  Send({0x90, 0x3C, 0x64});
  EXPECT_EQ(mpuBytes, (Bytes{0x90, 0x3C, 0x64}));
  EXPECT_TRUE(serialBytes.empty());
}

TEST_F(DeviceStartUpTest, MissingMpuFailsAfterTenThousandAndOnePollsThenUsesTheSerialPort) {
  // The board stays busy for far more polls than start-up makes, so the spy's counts show the
  // limit itself. It has no sink, as no byte should get through.
  auto spy = std::make_shared<PortSpy>(
      std::make_shared<Mpu401>(0xE0D0, 0xE0D2, nullptr, Mpu401Faults{.busyPolls = 1'000'000}));
  machine.Ports().Attach(spy);
  AddUsart();
  EXPECT_EQ(Run(), StartUpOutput::Serial);
  EXPECT_EQ(spy->reads[0xE0D2], 10001);
  EXPECT_EQ(spy->reads[0xE0D0], 10001);
  EXPECT_EQ(spy->writes[0xE0D2], 0);  // no reset was sent to a busy board
  EXPECT_EQ(machine.BeepCount(), 1);
  EXPECT_EQ(Row(1), kMpuNotReady);
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(port.DataPort, 0x30);
  EXPECT_EQ(port.StatusPort, 0x32);
  EXPECT_FALSE(port.OutputNotReady);
  // The self-test byte went out, then the message.
  Send({0xC0, 0x05});
  EXPECT_EQ(serialBytes, (Bytes{0xFC, 0xC0, 0x05}));
}

TEST_F(DeviceStartUpTest, AbsentMpuBoardFailsTheSameWay) {
  AddUsart();
  EXPECT_EQ(Run(), StartUpOutput::Serial);
  EXPECT_EQ(Row(1), kMpuNotReady);
  EXPECT_EQ(machine.BeepCount(), 1);
}

// The number of polls a board stays busy, and the output expected for it. With 10001 polls
// allowed, 10000 busy ones leave the last to succeed, while 10001 use them all up and the serial
// port is taken.
struct BusyCase {
  int busyPolls;
  StartUpOutput chosen;
};

class MpuBusyTest : public DeviceStartUpTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(MpuBusyTest, BoardBusyUpToTheLimitIsStillUsed) {
  AddMpu(Mpu401Faults{.busyPolls = GetParam().busyPolls});
  AddUsart();
  EXPECT_EQ(Run(), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(Polls, MpuBusyTest,
                         testing::Values(BusyCase{1, StartUpOutput::MpuBoard},
                                         BusyCase{10000, StartUpOutput::MpuBoard},
                                         BusyCase{10001, StartUpOutput::Serial}));

TEST_F(DeviceStartUpTest, MpuThatNeverAcknowledgesEndsNotReadyInsteadOfHanging) {
  AddMpu(Mpu401Faults{.neverAcknowledges = true});
  AddUsart();
  EXPECT_EQ(Run(), StartUpOutput::Serial);
  EXPECT_EQ(Row(1), kMpuNotReady);
}

TEST_F(DeviceStartUpTest, OptionI3NeverTouchesTheMpu) {
  // This board would work if asked, so the choice of the serial port comes from the skipped probe
  // alone.
  auto spy = std::make_shared<PortSpy>(std::make_shared<Mpu401>(0xE0D0, 0xE0D2, nullptr));
  machine.Ports().Attach(spy);
  AddUsart();
  EXPECT_EQ(Run(MpuProbe::Skip), StartUpOutput::Serial);
  EXPECT_EQ(spy->Accesses(), 0);
  EXPECT_EQ(machine.BeepCount(), 0);
  EXPECT_EQ(Row(1), "");
}

struct ClockCase {
  host::devices::SystemClock clock;
  int divisor;
};

// Runs the serial set-up once for each clock family, with the timer that SetUp built from the
// parameter.
class SerialClockTest : public DeviceStartUpTest, public testing::WithParamInterface<ClockCase> {
 protected:
  host::devices::SystemClock Clock() const override { return GetParam().clock; }
};

TEST_P(SerialClockTest, TimerChannelTwoRunsTheUsartAtTheMidiRate) {
  AddUsart();
  ASSERT_EQ(InitSerial(port), 0);
  EXPECT_EQ(timer->Divisor(), GetParam().divisor);
  // The tolerance is 31250 / 50 = 625 baud, or 2 percent, because a whole-number divisor need not
  // hit the rate exactly.
  EXPECT_NEAR(timer->BaudRate(), 31250, 31250 / 50);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, SerialClockTest,
    testing::Values(ClockCase{host::devices::SystemClock::EightMegahertzFamily, 4},
                    ClockCase{host::devices::SystemClock::FiveMegahertzFamily, 5}));

TEST_F(DeviceStartUpTest, FailingUsartSelfTestLeadsToTheSoundBlasterScan) {
  // The serial port exists but fails its self-test, which must count the same as a missing one.
  AddUsart(Usart8251Faults{.failSelfTest = true});
  AddSoundBlaster(0x20D6);
  EXPECT_EQ(Run(), StartUpOutput::SoundBlaster);
  EXPECT_EQ(Row(1), kMpuNotReady);
  EXPECT_EQ(Row(2), kSerialNotReady);
  EXPECT_EQ(Row(3), "");
  // The ports keep the low byte of the card's base: 0x20D6 gives 0x80D6 for data and 0x81D6 for
  // status.
  EXPECT_EQ(port.DataPort, 0x80D6);
  EXPECT_EQ(port.StatusPort, 0x81D6);
  EXPECT_FALSE(port.OutputNotReady);
  Send({0xB0, 0x7B, 0x00});
  EXPECT_EQ(soundBlasterBytes, (Bytes{0xB0, 0x7B, 0x00}));
}

TEST_F(DeviceStartUpTest, WhenSeveralCardsAnswerTheLastOneKeepsThePorts) {
  // Both cards work, so the scan must go on after the first answer for 0x20DE to win.
  AddSoundBlaster(0x20D2);
  AddSoundBlaster(0x20DE);
  EXPECT_EQ(Run(MpuProbe::Skip), StartUpOutput::SoundBlaster);
  EXPECT_EQ(port.DataPort, 0x80DE);
  EXPECT_EQ(port.StatusPort, 0x81DE);
}

TEST_F(DeviceStartUpTest, SoundBlasterInterfaceThatTimesOutIsNotReady) {
  AddSoundBlaster(0x20D4, Mpu401Faults{.neverAcknowledges = true});
  AddSoundBlaster(0x20DC);  // a later working card does not make up for it
  EXPECT_EQ(Run(MpuProbe::Skip), StartUpOutput::None);
  EXPECT_TRUE(port.OutputNotReady);
  // Row 1 holds the serial port's line, since no USART is attached and the skipped MPU probe
  // writes none.
  EXPECT_EQ(Row(2), kSoundBlasterNotReady);
}

TEST_F(DeviceStartUpTest, NothingWorkingGivesThreeLinesAndATwoSecondPause) {
  // Time is read from the machine, which runs on a virtual clock, so the pause is measured in the
  // machine's own microseconds.
  const uint64_t start = machine.Microseconds();
  EXPECT_EQ(Run(), StartUpOutput::None);
  const uint64_t elapsed = machine.Microseconds() - start;
  EXPECT_EQ(Row(1), kMpuNotReady);
  EXPECT_EQ(Row(2), kSerialNotReady);
  EXPECT_EQ(Row(3), kSoundBlasterNotReady);
  EXPECT_EQ(Row(4), "");
  // Three lines appear but the beep sounds once.
  EXPECT_EQ(machine.BeepCount(), 1);
  EXPECT_TRUE(port.OutputNotReady);
  EXPECT_GE(elapsed, 2'000'000u);
  EXPECT_LT(elapsed, 2'100'000u);
}

// The NOT READY lines stay on screen for the pause before the main screen.
struct PauseCase {
  const char* name;
  // Which working devices are attached; one left false is absent, not faulty.
  bool mpu, usart, soundBlaster;
  MpuProbe probe;
  bool pauses;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

class NotReadyPauseTest : public DeviceStartUpTest,
                          public testing::WithParamInterface<PauseCase> {};

TEST_P(NotReadyPauseTest, PausesTwoSecondsOnlyAfterANotReadyLine) {
  const PauseCase& c = GetParam();
  if (c.mpu) AddMpu();
  if (c.usart) AddUsart();
  if (c.soundBlaster) AddSoundBlaster(0x20D2);
  const uint64_t start = machine.Microseconds();
  Run(c.probe);
  const uint64_t elapsed = machine.Microseconds() - start;
  // The first failure is written on row 1, so an empty row 1 means that no NOT READY line
  // appeared.
  EXPECT_EQ(Row(1).empty(), !c.pauses);
  if (c.pauses) {
    EXPECT_GE(elapsed, 2'000'000u);
    // The upper bound leaves 100 ms for the probing itself, the same allowance as in the case
    // without a pause.
    EXPECT_LT(elapsed, 2'100'000u);
  } else {
    EXPECT_LT(elapsed, 100'000u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, NotReadyPauseTest,
    testing::Values(PauseCase{"MpuReady", true, true, false, MpuProbe::Try, false},
                    PauseCase{"SerialWithI3", false, true, false, MpuProbe::Skip, false},
                    PauseCase{"SerialAfterMpu", false, true, false, MpuProbe::Try, true},
                    PauseCase{"SoundBlasterAfterBoth", false, false, true, MpuProbe::Try, true},
                    PauseCase{"SoundBlasterAfterSerial", false, false, true, MpuProbe::Skip, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceStartUpTest, ResidentPlayerTouchesNoPort) {
  auto spy = std::make_shared<PortSpy>();  // decodes every port
  machine.Ports().Attach(spy);
  // Set beforehand so that the check below proves start-up clears the flag, not merely that it was
  // never set.
  port.OutputNotReady = true;
  EXPECT_EQ(DeviceStartUp(console, port, PlayerPresence::Resident, MpuProbe::Try),
            StartUpOutput::Player);
  EXPECT_EQ(spy->Accesses(), 0);
  EXPECT_EQ(port.StatusPort, 0);
  EXPECT_FALSE(port.OutputNotReady);
  EXPECT_EQ(Row(1), "");
}

TEST_F(DeviceStartUpTest, ByteRefusedTooLongMarksTheOutputNotReadyAndLaterBytesAreDropped) {
  auto mpu = AddMpu();
  ASSERT_EQ(Run(), StartUpOutput::MpuBoard);
  // Made busy only after start-up has chosen the board, so the refusal meets the byte and not the
  // probe.
  mpu->Faults().busyPolls = 1'000'000'000;
  port.WriteByte(0x90);
  EXPECT_TRUE(port.OutputNotReady);
  // The board would accept bytes again, yet 0x91 must not arrive: once set, the flag keeps later
  // writes from going out.
  mpu->Faults().busyPolls = 0;
  port.WriteByte(0x91);
  EXPECT_TRUE(mpuBytes.empty());
}

TEST_F(DeviceStartUpTest, ByteRefusedForAWhileIsOfferedAgainUntilTaken) {
  auto mpu = AddMpu();
  ASSERT_EQ(Run(), StartUpOutput::MpuBoard);
  // 500 busy polls are few enough for the write to outlast, so both bytes arrive once each and in
  // order.
  mpu->Faults().busyPolls = 500;
  Send({0xC0, 0x10});
  EXPECT_FALSE(port.OutputNotReady);
  EXPECT_EQ(mpuBytes, (Bytes{0xC0, 0x10}));
}

}  // namespace
}  // namespace tavlo::midi
