#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/MidiInput.h"

namespace tavlo::host {
namespace {

TEST(MidiInputTest, KeepsChannelMessagesInOrderAndWakesTheLoop) {
  int wakes = 0;
  auto input = MidiInput::Detached([&wakes] { ++wakes; });
  const std::vector<std::vector<uint8_t>> in = {{0x90, 60, 90},   {0xF8},        {0xF0, 0x41, 0xF7},
                                                {0x3C, 0x40},     {0xC1, 5},     {0xB0, 0xFF, 0},
                                                {0x90, 60, 0x90}, {0x80, 60, 64}};
  for (const auto& message : in) input->Receive(message.data(), message.size());
  std::vector<std::vector<uint8_t>> out;
  MidiInputMessage message;
  while (input->Pop(message))
    out.emplace_back(message.bytes.begin(), message.bytes.begin() + message.size);
  EXPECT_EQ(out, (std::vector<std::vector<uint8_t>>{{0x90, 60, 90}, {0xC1, 5}, {0x80, 60, 64}}));
  EXPECT_EQ(wakes, 3);
}

TEST(MidiInputTest, AFullQueueDropsAndCountsWhatDoesNotFit) {
  auto input = MidiInput::Detached({});
  const uint8_t note[] = {0x90, 60, 90};
  for (size_t i = 0; i < MidiInput::kQueueSize + 10; ++i) input->Receive(note, 3);
  EXPECT_EQ(input->Dropped(), 11u);  // the ring holds one entry less than its size
}

// One thread puts in, another takes out: nothing lost, nothing reordered.
TEST(SpscQueueTest, HandsEveryEntryOverBetweenTwoThreads) {
  SpscQueue<uint32_t, 64> queue;
  constexpr uint32_t kCount = 200000;
  std::thread producer([&] {
    for (uint32_t i = 0; i < kCount;)
      if (queue.Push(i)) ++i;
  });
  uint32_t expected = 0;
  while (expected < kCount) {
    uint32_t value = 0;
    if (!queue.Pop(value)) continue;
    ASSERT_EQ(value, expected);
    ++expected;
  }
  producer.join();
}

TEST(MidiInputTest, OnlyPortsCanBeInputs) {
  std::string error;
  for (const char* text : {"alsa:x", "jack:x", "port:x", "virtual"})
    EXPECT_TRUE(MidiInput::IsInputChoice(*outputs::OutputChoice::Parse(text, error))) << text;
  for (const char* text : {"none", "log:x", "synth", "serial:/dev/ttyS0"})
    EXPECT_FALSE(MidiInput::IsInputChoice(*outputs::OutputChoice::Parse(text, error))) << text;
}

}  // namespace
}  // namespace tavlo::host
