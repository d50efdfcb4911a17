/*
 * Drives the MPU-401 models through their ports as a driver would: commands go to the status port,
 * data and answers pass through the data port, and a RecordingSink collects the MIDI bytes sent
 * on. Data gets through only after the command for UART mode. The Sound Blaster variant is reached
 * through a PortBus, which also shows which addresses it answers.
 */
#include <gtest/gtest.h>

#include "host/devices/Mpu401.h"
#include "host/devices/SoundBlasterMpu.h"
#include "kit/RecordingSink.h"

namespace tavlo::host::devices {
namespace {

using kit::RecordingSink;

constexpr uint16_t kData = 0xE0D0, kStatus = 0xE0D2;

class Mpu401Test : public testing::Test {
 protected:
  // Has to be declared before mpu, whose sink writes into it.
  std::vector<uint8_t> sent;
  Mpu401 mpu{kData, kStatus, RecordingSink::Into(sent)};

  // The no-input bit is clear while an answer waits. Reading them all means each check sees only
  // the answers since the last one.
  std::vector<uint8_t> Drain() {
    std::vector<uint8_t> answers;
    while ((mpu.In(kStatus) & ports::kMpuNoInput) == 0) answers.push_back(mpu.In(kData));
    return answers;
  }
};

TEST_F(Mpu401Test, AcknowledgesResetAndUartModeAndForwardsDataOnlyInUartMode) {
  mpu.Out(kData, 0x90);  // intelligent mode: not MIDI data
  mpu.Out(kStatus, ports::kMpuReset);
  EXPECT_EQ(Drain(), std::vector<uint8_t>{0xFE});
  mpu.Out(kStatus, ports::kMpuEnterUart);
  EXPECT_EQ(Drain(), std::vector<uint8_t>{0xFE});
  EXPECT_TRUE(mpu.UartMode());
  mpu.Out(kData, 0x90);
  mpu.Out(kData, 0x3C);
  // A single 90h: the one written before UART mode was dropped, not kept for later.
  EXPECT_EQ(sent, (std::vector<uint8_t>{0x90, 0x3C}));
  // UART mode knows only the reset: 3Fh again is neither taken nor answered.
  mpu.Out(kStatus, ports::kMpuEnterUart);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(Mpu401Test, BusyPollsShowBitSixForThatManyStatusReads) {
  mpu.Faults().busyPolls = 2;
  EXPECT_NE(mpu.In(kStatus) & ports::kMpuBusy, 0);
  EXPECT_NE(mpu.In(kStatus) & ports::kMpuBusy, 0);
  EXPECT_EQ(mpu.In(kStatus) & ports::kMpuBusy, 0);
}

TEST_F(Mpu401Test, NeverAcknowledgingLeavesNothingToRead) {
  mpu.Faults().neverAcknowledges = true;
  mpu.Out(kStatus, ports::kMpuReset);
  mpu.Out(kStatus, ports::kMpuEnterUart);
  EXPECT_TRUE(Drain().empty());
}

TEST(SoundBlasterMpuTest, AnswersAtItsBaseWithTheInterfaceAboveIt) {
  std::vector<uint8_t> sent;
  PortBus bus;
  // With the base at 20D6h, data is at 80D6h (base + 6000h) and status at 81D6h (base + 6100h).
  bus.Attach(std::make_shared<SoundBlasterMpu>(0x20D6, RecordingSink::Into(sent)));
  EXPECT_NE(bus.In(0x20D6), 0xFF);
  EXPECT_EQ(bus.In(0x20D4), 0xFF);
  bus.Out(0x81D6, ports::kMpuEnterUart);
  EXPECT_EQ(bus.In(0x81D6) & ports::kMpuNoInput, 0);
  EXPECT_EQ(bus.In(0x80D6), ports::kMpuAcknowledge);
  bus.Out(0x80D6, 0xF8);
  EXPECT_EQ(sent, std::vector<uint8_t>{0xF8});
}

}  // namespace
}  // namespace tavlo::host::devices
